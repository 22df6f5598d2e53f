#!/usr/bin/env bash
# The tests of what a screen reader is told (a card's new result, a new value on the Device
# page), run where the toolkit tells it: on a virtual display with a session bus and the
# accessibility bus a screen reader listens on. Fails when such a test skipped.
#   screen_reader_events.sh <test_pages executable>
set -euo pipefail
tests=$(realpath "$1")
for tool in Xvfb xdotool dbus-run-session /usr/libexec/at-spi-bus-launcher; do
  command -v "$tool" >/dev/null || { echo "missing $tool"; exit 1; }
done

work=$(mktemp -d)
cleanup() { kill "${x:-}" 2>/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT

# A display of its own: Xvfb takes a free number and tells it (a number drawn at random could be
# another test's display, running at the same time).
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
x=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=:$(head -n 1 "$work/display")
for _ in $(seq 50); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done

cat >"$work/on_the_bus.sh" <<'INNER'
/usr/libexec/at-spi-bus-launcher --launch-immediately &
bus=$!
QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$@"
status=$?
kill "$bus" 2>/dev/null
exit $status
INNER
export HOME="$work" XDG_RUNTIME_DIR="$work"
dbus-run-session -- bash "$work/on_the_bus.sh" "$tests" \
  --gtest_filter='*Announced*' >"$work/out" 2>&1 || { cat "$work/out"; exit 1; }
cat "$work/out"
grep -q '\[  PASSED  \]' "$work/out" || exit 1
! grep -q '\[  SKIPPED \]' "$work/out" || { echo "a test skipped: no screen reader's bus"; exit 1; }
