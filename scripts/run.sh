#!/usr/bin/env bash
# Builds Ludrin when needed and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: run it under a virtual one, e.g. 'xvfb-run -a scripts/run.sh'." >&2
  exit 1
fi
exec build/ludrin "$@"
