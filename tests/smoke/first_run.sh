#!/usr/bin/env bash
# The built program on a virtual display with a window manager, as a new user meets it: empty
# settings, a click on every tab, then the window manager's close. It must exit 0 and have
# stored its placement.
#   first_run.sh <ludrin executable>
set -euo pipefail
program=$(realpath "$1")
for tool in Xvfb openbox wmctrl xdotool; do
  command -v "$tool" >/dev/null || { echo "missing $tool"; exit 1; }
done

work=$(mktemp -d)
cleanup() { kill "${app:-}" "${wm:-}" "${x:-}" 2>/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT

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

export XDG_CONFIG_HOME="$work/config" HOME="$work"
unset QT_QPA_PLATFORM
"$program" &
app=$!
window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Ludrin' | head -1)
sleep 0.5

# The tab row lies below the 85-pixel device band; each tab is clicked in turn, then the first.
eval "$(xdotool getwindowgeometry --shell "$window")"
for x_in_row in 30 95 165 230 30; do
  xdotool mousemove --window "$window" "$x_in_row" 97 click 1
  sleep 0.3
done
kill -0 "$app" || { echo "the program ended while its tabs were clicked"; exit 1; }

wmctrl -c Ludrin
status=0
timeout 10 tail --pid="$app" -f /dev/null || { echo "the program did not end after the close"; exit 1; }
wait "$app" || status=$?
app=
[ "$status" -eq 0 ] || { echo "the program exited with $status"; exit 1; }

settings="$work/config/VELRange/Ludrin.conf"
grep -q '^\[Main%20Window\]' "$settings" || { echo "no placement stored in $settings"; cat "$settings" 2>/dev/null; exit 1; }
for entry in cmd x y w h; do
  grep -q "^$entry=" "$settings" || { echo "placement entry $entry missing"; cat "$settings"; exit 1; }
done
echo "first run: exit 0, placement stored:"
grep -A5 'Main%20Window' "$settings"
