#!/usr/bin/env bash
# Pictures of the windows a user meets, for a person to look at after changing them (they are not
# compared anywhere: fonts and themes differ between machines): the main window, each Printing
# Setup page (on the printers of a private print server, and on a made-up two-sided printer), a
# progress window, the print preview, the source window and a message box.
#
#   scripts/screenshots.sh [BUILD_DIR [OUT_DIR]]    default: build, BUILD_DIR/screenshots
#
# Needs a built tree (the GUI tests binary), xvfb-run and the print environment's tools.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$top/build}" && pwd)
out=${2:-$build/screenshots}
tests=$build/tests/gui/gui_tests
[ -x "$tests" ] || { echo "screenshots: $tests is not built" >&2; exit 1; }
mkdir -p "$out"
out=$(cd "$out" && pwd)

env_dir=$(mktemp -d)
cleanup() {
    "$top/scripts/print-env" stop "$env_dir" >/dev/null 2>&1 || true
    rm -rf "$env_dir"
}
trap cleanup EXIT
"$top/scripts/print-env" start "$env_dir" >/dev/null

export CUPS_SERVER=$env_dir/cups.sock HOME=$env_dir/home NO_AT_BRIDGE=1 VELLOX_SCREENSHOTS=$out
mkdir -p "$HOME"
xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" \
    "$tests" --gtest_filter='Screenshots.*:SettingsDialogTest.Screenshots' --gtest_brief=1
echo "screenshots: written to $out:"
ls "$out"
