#!/usr/bin/env bash
# The built program on a virtual display with a window manager: an import of many large
# pictures chosen in the real file dialog, and the window manager's close while it runs, once
# before the progress dialog shows and once after. Each time the program must stop the import,
# exit 0, store its placement and leave no picture worker behind.
#   close_during_import.sh <ludrin executable>
set -euo pipefail
program=$(realpath "$1")
for tool in Xvfb openbox wmctrl xdotool python3; do
  command -v "$tool" >/dev/null || { echo "missing $tool"; exit 1; }
done

work=$(mktemp -d)
cleanup() { kill "${app:-}" "${wm:-}" "${x:-}" 2>/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT

# Ninety 4000 x 3000 PNG photos' worth of decoding (one file, linked under ninety names): on a
# fast machine thirty were decoded within 1.5 s.
mkdir -p "$work/pictures"
python3 - "$work/pictures/p00.png" <<'EOF'
import struct, sys, zlib
w, h = 4000, 3000
row = bytes([0]) + bytes((x * 7) & 255 for x in range(w * 3))
raw = zlib.compress(row * h, 1)
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0))
png += chunk(b"IDAT", raw) + chunk(b"IEND", b"")
open(sys.argv[1], "wb").write(png)
EOF
names=""
for i in $(seq -w 0 89); do
  [ "$i" = 00 ] || ln "$work/pictures/p00.png" "$work/pictures/p$i.png"
  names="$names\"p$i.png\" "
done

# A display of its own: Xvfb takes a free number and tells it (a number drawn at random could be
# another test's display, running at the same time).
Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
x=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=:$(head -n 1 "$work/display")
for _ in $(seq 50); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done
openbox >/dev/null 2>&1 &
wm=$!
sleep 0.5

export HOME="$work"
unset QT_QPA_PLATFORM

run() {  # run <seconds into the import at which the window manager closes the window>
  local close_after=$1
  export XDG_CONFIG_HOME="$work/config-$close_after"
  mkdir -p "$XDG_CONFIG_HOME/VELRange"
  # The open dialog starts in the pictures' folder, as it would the second time.
  printf '[Folders]\nPictures=%s\n' "$work/pictures" >"$XDG_CONFIG_HOME/VELRange/Ludrin.conf"
  "$program" &
  app=$!
  local window
  window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Ludrin' | head -1)
  sleep 0.5
  xdotool mousemove --window "$window" 165 97 click 1  # the Images tab
  sleep 0.5
  # "Load image(s) from PC": 101 x 14 dialog units at 308, 234, on the page at 5, 110.
  xdotool mousemove --window "$window" $((5 + 308 * 3 / 2 + 75)) $((110 + 234 * 13 / 8 + 11)) click 1
  sleep 1  # the file dialog opens with the focus in its name field
  xdotool type --delay 2 "$names"
  xdotool key Return
  # The import has begun when its picture workers run: the close comes that long after.
  local workers=""
  for _ in $(seq 100); do
    workers=$(pgrep -P "$app" -f ludrin-picture-worker || true)
    [ -n "$workers" ] && break
    sleep 0.05
  done
  [ -n "$workers" ] || { echo "no import began"; exit 1; }
  sleep "$close_after"
  kill -0 "$app" || { echo "the program ended before the close"; exit 1; }
  workers=$(pgrep -P "$app" -f ludrin-picture-worker || true)
  [ -n "$workers" ] || { echo "no import was running"; exit 1; }
  wmctrl -i -c "$window"
  timeout 15 tail --pid="$app" -f /dev/null || { echo "the program did not end after the close"; exit 1; }
  local status=0
  wait "$app" || status=$?
  app=
  [ "$status" -eq 0 ] || { echo "the program exited with $status"; exit 1; }
  grep -q '^w=' "$XDG_CONFIG_HOME/VELRange/Ludrin.conf" || { echo "no placement stored"; exit 1; }
  sleep 0.2
  for pid in $workers; do
    if kill -0 "$pid" 2>/dev/null; then echo "picture worker $pid was left"; exit 1; fi
  done
  echo "closed $close_after s into the import: exit 0, placement stored, no worker left"
}

run 0.3
run 1.5
