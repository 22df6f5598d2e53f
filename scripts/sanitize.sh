#!/usr/bin/env bash
# Builds with AddressSanitizer and UndefinedBehaviorSanitizer into build-sanitize/ and runs
# every test there; the first report aborts the test that made it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install_deps.sh
cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DLUDRIN_SANITIZE=ON >/dev/null
cmake --build build-sanitize
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=abort_on_error=1:detect_leaks=1
export LSAN_OPTIONS=suppressions=$PWD/scripts/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
cd build-sanitize
ctest --output-on-failure -j2

# Every test program that runs jobs under ThreadSanitizer: the card jobs, the command line, the
# pages and the window that start jobs (a job per card, the picture workers' readers, the card
# poll's reads), built into build-tsan/. Qt, GLib and libdbus are not built for it;
# scripts/tsan.supp leaves out what it cannot follow inside them.
cd ..
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLUDRIN_TSAN=ON >/dev/null
cmake --build build-tsan --target test_batch test_cli test_pages test_app ludrin ludrin-picture-worker
export TSAN_OPTIONS="suppressions=$PWD/scripts/tsan.supp:halt_on_error=1:second_deadlock_stack=1"
export QT_QPA_PLATFORM="offscreen:configfile=$PWD/tests/support/screens.json"
build-tsan/tests/test_batch
build-tsan/tests/test_cli
build-tsan/tests/test_pages
build-tsan/tests/test_app
