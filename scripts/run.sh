#!/usr/bin/env bash
# Builds Ludrin when needed and starts it. The display is checked before anything is built, and
# the program is built before the tests, so the window opens as soon as the program is linked.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: run it under a virtual one, e.g. 'xvfb-run -a scripts/run.sh'." >&2
  exit 1
fi
LUDRIN_BUILD_TARGET=ludrin bash scripts/setup.sh
exec build/ludrin "$@"
