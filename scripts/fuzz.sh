#!/usr/bin/env bash
# Builds the fuzz targets with clang's libFuzzer into build-fuzz/ and runs each for the given
# number of seconds (default 60), starting from the seeds in fuzz/corpus/. Prints the executions
# of each target; exits non-zero when a target finds a crash (its input is kept in build-fuzz/).
# Targets may be named after the seconds (default: all); FUZZ_RUNS caps the executions of each,
# FUZZ_MAX_ALLOC_MB the size of one allocation (default 1024; larger ones fail as on a full memory).
# With 0 seconds each target only replays its seeds, which must all pass.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
bash scripts/install_deps.sh clang libclang-rt-14-dev
CC=clang CXX=clang++ cmake -S fuzz -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-fuzz
# The picture library asks for huge blocks on headers it then rejects, without touching them; the
# sanitizer would touch their shadow, so a block of more than 1 GB (FUZZ_MAX_ALLOC_MB) gives null
# here. Memory really used still counts against the 2 GB limit.
export ASAN_OPTIONS=allocator_may_return_null=1:max_allocation_size_mb=${FUZZ_MAX_ALLOC_MB:-1024}:detect_leaks=1
# The targets write their scratch files; memory-backed storage keeps that from dominating.
[ -d /dev/shm ] && [ -w /dev/shm ] && export TMPDIR=/dev/shm
runs_limit="${FUZZ_RUNS:--1}"
[ "$seconds" = 0 ] && runs_limit=0
status=0
targets=("${@:2}")
# Every target the fuzz build made (fuzz/CMakeLists.txt lists them), unless some are named.
if [ ${#targets[@]} -eq 0 ]; then
  for program in build-fuzz/fuzz_*; do [ -x "$program" ] && [ -f "$program" ] && targets+=("${program#build-fuzz/fuzz_}"); done
fi
for target in "${targets[@]}"; do
  work="build-fuzz/corpus/$target"
  mkdir -p "$work" build-fuzz/crashes
  cp -n fuzz/corpus/$target/* "$work"/ 2>/dev/null || true
  log="build-fuzz/$target.log"
  # Quick inputs are picked for mutation more often than slow ones: a picture header of twenty
  # bytes can claim a picture of hundreds of megabytes, and without this such inputs take over the
  # import's corpus and slow it to tens of executions a second.
  if ! (cd build-fuzz && ./fuzz_$target "corpus/$target" -max_total_time="$seconds" -runs="$runs_limit" -timeout=10 \
        -entropic_scale_per_exec_time=1 -rss_limit_mb=2048 -malloc_limit_mb=65536 -print_final_stats=1 -artifact_prefix=crashes/$target- \
        -close_fd_mask=3) >"$log" 2>&1; then
    status=1
    echo "$target: FAILED (see $log)"
  fi
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo 0)
  echo "$target: $runs executions"
done
exit $status
