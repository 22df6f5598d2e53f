#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks what an installed program needs: the
# executable and its picture worker, its links.txt and device picture under share/ludrin, a menu entry and a
# description that pass desktop-file-validate and appstreamcli, the icon; and that the
# installed program finds its files there (--version runs from the installed bin/).
#   install_tree.sh <build directory>
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
for f in bin/ludrin libexec/ludrin/ludrin-picture-worker share/ludrin/links.txt share/ludrin/device.svg share/applications/ludrin.desktop \
         share/icons/hicolor/scalable/apps/ludrin.svg share/metainfo/com.example.ludrin.metainfo.xml; do
  [ -f "$prefix/$f" ] || { echo "missing in the install tree: $f"; exit 1; }
done
desktop-file-validate "$prefix/share/applications/ludrin.desktop"
appstreamcli validate --no-net "$prefix/share/metainfo/com.example.ludrin.metainfo.xml" >/dev/null
"$prefix/bin/ludrin" --version | grep -q '^Ludrin 1.12'
# The description names the version the program says it is.
full=$("$prefix/bin/ludrin" --version | sed -n 's/.*(\(.*\))$/\1/p')
grep -q "<release version=\"$full\"" "$prefix/share/metainfo/com.example.ludrin.metainfo.xml" ||
  { echo "the description's release is not $full"; exit 1; }
echo "install tree complete and valid"
