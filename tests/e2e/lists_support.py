"""Helpers for the file-list end-to-end tests: small marked documents, list files and the
settings every list run shares (ticks of 100 ms so that a run takes about a second)."""
import pathlib
import subprocess

from conftest import VIRTUAL

# Papers as the configuration file names them.
A4 = " 210.00x 297.00 mm  A4"
A5 = " 148.00x 210.00 mm  A5"
LETTER = " 215.90x 279.40 mm  Letter"

# Every list run: silent, quick ticks, a bound well above what a run needs.
LIST_KEYS = dict(SelectedPrinter=VIRTUAL, VisiblePList="0", TimerInterval="100", JobTimeout="60")


def document(folder, name, marker):
    """An HTML document whose printed text contains `marker`; its title is the marker too."""
    path = pathlib.Path(folder) / name
    path.write_text(f"<html><head><title>{marker}</title></head>"
                    f"<body><h1>{marker}</h1><p>Printed from a file list.</p></body></html>",
                    encoding="utf-8")
    return path


def write_list(path, entries, newline="\r\n"):
    """A file printing list: one entry a line, UTF-8."""
    path = pathlib.Path(path)
    path.write_bytes("".join(f"{e}{newline}" for e in map(str, entries)).encode("utf-8"))
    return path


def page_size_pt(pdf):
    """(width, height) of the PDF's first page in points, rounded."""
    out = subprocess.run(["pdfinfo", str(pdf)], check=True, capture_output=True, text=True).stdout
    for line in out.splitlines():
        if line.startswith("Page size:"):
            parts = line.split()
            return round(float(parts[2])), round(float(parts[4]))
    return None
