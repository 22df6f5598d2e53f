#!/usr/bin/env bash
# Renders the main window with each page to docs/*.png, offscreen.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
QT_QPA_PLATFORM=offscreen build/render_pages docs
ls docs/*.png
