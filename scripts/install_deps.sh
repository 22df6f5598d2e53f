#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the tools need, only those missing, and
# any further packages named as arguments (the fuzz build's clang, say). As root, or with
# password-less sudo; otherwise it names what to install and fails.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=("$@" cmake ninja-build g++ pkg-config qt6-base-dev qt6-svg-dev libqt6svg6
          libfreeimage-dev libminizip-dev zlib1g-dev libgtest-dev xvfb xauth python3
          openbox wmctrl xdotool desktop-file-utils appstream dpkg-dev
          udisks2 udev dbus python3-dbusmock python3-fusepy at-spi2-core)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -eq 0 ]; then
    echo "Installing: ${missing[*]}"
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
  elif command -v sudo >/dev/null && sudo -n true 2>/dev/null; then
    echo "Installing: ${missing[*]}"
    sudo apt-get update -qq
    sudo DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
  else
    echo "Missing packages (install them as root): ${missing[*]}" >&2
    exit 1
  fi
fi

