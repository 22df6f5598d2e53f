#!/usr/bin/env bash
# Builds the program and makes the Debian package build/ludrin_<version>_<arch>.deb.
# Install it with: sudo apt-get install ./build/ludrin_*.deb   (remove: sudo apt-get remove ludrin)
set -euo pipefail
cd "$(dirname "$0")/.."
LUDRIN_BUILD_TARGET=ludrin bash scripts/setup.sh
cd build
cpack -G DEB
ls -1 "$PWD"/ludrin_*.deb
