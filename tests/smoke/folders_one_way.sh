#!/usr/bin/env bash
# The folders of src/ depend one way: a logic folder that includes a page, or the card folder
# that includes the run's data, stops the configuration at the line of that include.
set -euo pipefail
source_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
# The card-store engine reaches the card only through the session it is handed: never through
# the program's drive table, its services or its progress.
if grep -nE 'CurrentDrives|services\(\)|CurrentProgress|NativePath\(' "$source_dir"/src/cardstore/*; then
  echo "the engine above reaches for the program's hidden state"
  status=1
fi
for wrong in "labels/labels_file.cpp:pages/labels_page.h" "card/drive_tracking.cpp:workbench/workbench.h" \
             "platform/paths.cpp:card/drive_tracking.h" "platform/paths.cpp:cardstore/card_session.h" \
             "cardstore/staged_files.cpp:card/drive_tracking.h" \
             "cardstore/read_back.cpp:platform_qt/udisks_service.h"; do
  file=${wrong%%:*}
  header=${wrong#*:}
  rm -rf "$work/tree"
  mkdir -p "$work/tree"
  cp -r "$source_dir/CMakeLists.txt" "$source_dir/cmake" "$source_dir/src" "$source_dir/packaging" "$work/tree/"
  [ -d "$source_dir/tests" ] && mkdir -p "$work/tree/tests" && cp -r "$source_dir/tests/support" "$work/tree/tests/"
  printf '#include "%s"\n' "$header" | cat - "$source_dir/src/$file" > "$work/tree/src/$file"
  if cmake -S "$work/tree" -B "$work/build" -G Ninja >"$work/log" 2>&1; then
    echo "configured although src/$file includes $header"
    status=1
  elif ! grep -q "src/$file:1: includes $header" "$work/log"; then
    echo "the configuration failed, but not at the wrong include of src/$file:"
    cat "$work/log"
    status=1
  fi
  rm -rf "$work/build"
done
exit $status
