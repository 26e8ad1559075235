#!/usr/bin/env bash
# Builds the unit and integration tests with AddressSanitizer and UndefinedBehaviorSanitizer in
# build-asan/ (or $VELLOX_ASAN_BUILD_DIR) and runs them (the integration tests against their own
# private print environment). Any finding fails the test it happens in.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${VELLOX_ASAN_BUILD_DIR:-$top/build-asan}
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
# -O1 with line tables only: what the sanitizers need for readable reports, at half the compile
# time of -O2 -g (CI builds this tree from scratch on two cores).
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELLOX_SANITIZE=ON \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" \
  "${launcher[@]}" >/dev/null
jobs=$(nproc); [ "$jobs" -gt 8 ] && jobs=8
cmake --build "$build" -j"$jobs" --target unit_tests integration_tests \
  fuzz_config fuzz_list fuzz_cmdline fuzz_headerfooter fuzz_names fuzz_ipp
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:strict_string_checks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
cd "$build"
# The sanitizer build has no program, so the unit-file check (which needs it) runs in the normal build only.
ctest --output-on-failure --timeout 300 -j"$jobs" -L 'unit|integration' -E 'core_links_no_gui|systemd_unit_verify'
