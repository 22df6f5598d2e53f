#!/usr/bin/env bash
# Benchmarks against ImageMagick, vipsthumbnail, unzip, cp, f3write + f3read and a bare Qt window.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh >/dev/null
cmake --build build --target ludrin_bench bare_window bare_window_freeimage page_window >/dev/null
missing=()
for p in imagemagick libvips-tools unzip f3; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
fi
python3 bench/run.py
