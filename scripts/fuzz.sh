#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, AddressSanitizer, UndefinedBehaviorSanitizer) in build-fuzz/
# (or $VELLOX_FUZZ_BUILD_DIR) and runs each on a copy of its corpus of tests/fuzz/corpus.
#   scripts/fuzz.sh                 every target for 30 s (what CI runs)
#   scripts/fuzz.sh -t 600 config   one target for ten minutes
#   scripts/fuzz.sh -r 10000000 -j 2 names   until 10 million executions, with two workers
# A finding stops the run with a non-zero status and leaves its input in the build folder
# (crash-*, leak-*, timeout-*); new inputs that reach new code are left in the run's corpus
# copy, to be minimised into tests/fuzz/corpus by hand (-merge=1).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${VELLOX_FUZZ_BUILD_DIR:-$top/build-fuzz}
seconds=30
runs=""
jobs=1
while getopts "t:r:j:" opt; do
  case $opt in
    t) seconds=$OPTARG ;;
    r) runs=$OPTARG; seconds=0 ;;
    j) jobs=$OPTARG ;;
    *) exit 2 ;;
  esac
done
shift $((OPTIND - 1))
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(config list cmdline headerfooter names ipp)

launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELLOX_FUZZ=ON -DVELLOX_BUILD_TESTS=OFF \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ "${launcher[@]}" >/dev/null
cmake --build "$build" -j"$(nproc | awk '{print ($1 > 4) ? 4 : $1}')" --target "${targets[@]/#/fuzz_}"

# The readers that take a path read a file rewritten for every input: keep it in memory.
[ -d /dev/shm ] && [ -w /dev/shm ] && export TMPDIR=/dev/shm
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:symbolize=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
status=0
for t in "${targets[@]}"; do
  work="$build/corpus-$t"
  mkdir -p "$work"
  cp -n "$top/tests/fuzz/corpus/$t"/* "$work"/ 2>/dev/null || true
  limit=(-max_total_time="$seconds")
  [ -n "$runs" ] && limit=(-runs="$runs")
  parallel=()
  [ "$jobs" -gt 1 ] && parallel=(-fork="$jobs")
  echo "fuzz: $t (${runs:-${seconds} s}, $jobs worker(s))"
  if ! (cd "$build" && "./tests/fuzz/fuzz_$t" "${limit[@]}" "${parallel[@]}" -max_len=8192 -timeout=10 -rss_limit_mb=2048 \
        -close_fd_mask=3 -print_final_stats=1 "$work" 2>&1 | tail -n 25); then
    status=1
  fi
done
exit $status
