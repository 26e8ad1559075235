#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, AddressSanitizer, UndefinedBehaviorSanitizer) in build-fuzz/
# (or $VELLOX_FUZZ_BUILD_DIR) and runs each on a copy of its corpus of tests/fuzz/corpus.
#   scripts/fuzz.sh                 every target for 30 s (what CI runs; as many at once as cores, up to 4)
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
run_target() {  # run_target NAME: one target on its corpus copy; its report on standard output
  local t=$1 work="$build/corpus-$1"
  mkdir -p "$work"
  cp -n "$top/tests/fuzz/corpus/$t"/* "$work"/ 2>/dev/null || true
  local limit=(-max_total_time="$seconds")
  [ -n "$runs" ] && limit=(-runs="$runs")
  local parallel=()
  [ "$jobs" -gt 1 ] && parallel=(-fork="$jobs")
  echo "fuzz: $t (${runs:-${seconds} s}, $jobs worker(s))"
  (cd "$build" && "./tests/fuzz/fuzz_$t" "${limit[@]}" "${parallel[@]}" -max_len=8192 -timeout=10 -rss_limit_mb=2048 \
     -close_fd_mask=3 -print_final_stats=1 "$work" 2>&1 | tail -n 25; exit "${PIPESTATUS[0]}")
}

# Timed runs of one worker each share the cores: as many targets at once as there are cores
# (at most 4), each still for its full time; reports come out in the targets' order.
at_once=1
[ -z "$runs" ] && [ "$jobs" -eq 1 ] && at_once=$(nproc | awk '{print ($1 > 4) ? 4 : $1}')
reports=$(mktemp -d)
trap 'rm -rf "$reports"' EXIT
status=0
for ((i = 0; i < ${#targets[@]}; i += at_once)); do
  batch=("${targets[@]:i:at_once}")
  pids=()
  for t in "${batch[@]}"; do
    run_target "$t" >"$reports/$t" 2>&1 &
    pids+=($!)
  done
  for n in "${!batch[@]}"; do
    wait "${pids[$n]}" || status=1
    cat "$reports/${batch[$n]}"
  done
done
exit $status
