#!/usr/bin/env bash
# Shared by run.sh and test.sh: install what is missing, then configure and build into build/.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install_deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
# LUDRIN_BUILD_TARGET=ludrin builds only the program and what it needs beside it.
if [ -n "${LUDRIN_BUILD_TARGET:-}" ]; then
  cmake --build build --target "$LUDRIN_BUILD_TARGET"
else
  cmake --build build
fi
