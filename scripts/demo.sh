#!/usr/bin/env bash
# Installs what is missing, builds Vellox and prints the sample invoice on the built-in
# "Print to PDF" printer, then tells where the PDF went. Needs no print server; without a desktop
# Vellox starts its own private X server for the run.
#
#   scripts/demo.sh [DOCUMENT]      (default: the sample invoice)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${VELLOX_BUILD_DIR:-$top/build}
document=${1:-$top/tests/fixtures/sample/sample.html}

if [ -x "$top/scripts/install-deps.sh" ]; then
  "$top/scripts/install-deps.sh"
fi
# Only the program is built here (the test programs need a display to be listed).
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
jobs=$(nproc); [ "$jobs" -gt 6 ] && jobs=6
cmake --build "$build" -j"$jobs" --target vellox

work=$(mktemp -d "${TMPDIR:-/tmp}/vellox-demo.XXXXXX")
out="$work/pdf"
mkdir -p "$out"
# A configuration file of its own: the built-in PDF printer, A4, a header and a footer.
printf '%s\r\n%s\r\n\r\n' \
  "[SelectedPrinter]" "Print to PDF" \
  "[PdfOutputDir]" "$out" \
  "[PaperSize]" " 210.00x 297.00 mm  A4" \
  "[PrintHeaders]" "1" \
  "[LeftHeader]" "Title" \
  "[RightHeader]" "Date/Time" \
  "[PrintFooters]" "1" \
  "[CenterFooter]" "Page # of #" >"$work/demo.ini"

echo "demo: printing $document"
status=0
"$build/vellox" "$document" "$work/demo.ini" || status=$?
if [ "$status" -ne 0 ]; then
  echo "demo: vellox ended with status $status (see vellox --help for the codes)" >&2
  log="$build/errorlog.txt"
  [ -f "$log" ] && tail -n 3 "$log" >&2
  exit "$status"
fi
pdf=$(ls -t "$out"/*.pdf | head -n 1)
echo "demo: printed to $pdf"
if command -v pdfinfo >/dev/null; then
  pdfinfo "$pdf" | grep -E '^(Pages|Page size):'
fi
