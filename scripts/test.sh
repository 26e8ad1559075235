#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test (unit, GUI, integration, end-to-end).
# GUI and end-to-end tests need a display: without one they run under xvfb-run. The private
# print environment (CUPS server and virtual printers) is started and stopped by ctest itself.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${VELLOX_BUILD_DIR:-$top/build}
"$top/scripts/install-deps.sh"
"$top/scripts/build.sh"
cd "$build"
jobs=$(nproc); [ "$jobs" -gt 8 ] && jobs=8
run=(ctest --output-on-failure --timeout 900 -j"$jobs")
export NO_AT_BRIDGE=1
if [ -n "${DISPLAY:-}" ] && command -v xdpyinfo >/dev/null && xdpyinfo >/dev/null 2>&1; then
  "${run[@]}"
else
  xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" "${run[@]}"
fi
