"""File names that are not UTF-8 (a Latin-1 "café"): the program keeps their bytes, and the error
log shows the bytes that are not UTF-8 escaped, on the line of their own failure; such files print
from the command line, a list and a hot folder, with their relative parts."""
import os
import shutil
import subprocess

from conftest import SOURCE, pdftotext
from lists_support import wait_until
from service_support import Instance, monitor_ini

LATIN1 = os.fsdecode(b"caf\xe9")  # the bytes c a f 0xE9, as Python holds them
PICTURE = SOURCE / "tests" / "fixtures" / "print" / "black.png"


def test_missing_latin1_name_is_found_missing_and_logged_escaped(vellox):
    ini = vellox.ini(SelectedPrinter="Print to PDF", PdfOutputDir=str(vellox.work), TimerInterval="100")
    missing = vellox.work / f"{LATIN1}-missing.html"
    result = vellox(missing, ini)
    assert result.status == 2, (result.stderr, result.log_lines())
    expected = os.fsencode(str(missing)).replace(b"\xe9", b"\\xE9").decode("ascii")
    assert result.log_lines() == [result.log_lines()[0]]
    assert result.log_lines()[0].endswith(f"  Cannot find file: {expected}")


def latin1_document(folder, stem, text):
    """An HTML document named "<stem>caf\\xE9.html" in Latin-1 bytes, with a picture beside it
    that it names relatively; returns its path (as Python holds such a name)."""
    folder.mkdir(parents=True, exist_ok=True)
    shutil.copy(PICTURE, folder / "pic.png")
    path = folder / f"{stem}{LATIN1}.html"
    path.write_text(f"<html><body><p>{text}</p><img src=\"pic.png\"></body></html>")
    return path


def test_latin1_names_print_from_the_command_line_a_list_and_a_hot_folder(vellox):
    out = vellox.work / "pdf"
    out.mkdir()
    ini = vellox.ini(SelectedPrinter="Print to PDF", PdfOutputDir=str(out), TimerInterval="100",
                     JobTimeout="30")
    docs = vellox.work / "docs"
    single = latin1_document(docs, "one-", "Printed from the command line")
    result = vellox(single, ini)
    assert result.status == 0, (result.stderr, result.log_lines())

    listed = latin1_document(docs, "two-", "Printed from a list")
    listing = vellox.work / "names.lis"
    listing.write_bytes(os.fsencode(str(listed)) + b"\r\n")
    result = vellox(listing, vellox.ini(name="list.ini", SelectedPrinter="Print to PDF",
                                        PdfOutputDir=str(out), TimerInterval="100",
                                        VisiblePList="0", JobTimeout="30"))
    assert result.status == 0, (result.stderr, result.log_lines())

    hot = vellox.work / "in"
    hot.mkdir()
    service = Instance(vellox, monitor_ini(vellox, hot, PdfOutputDir=str(out)))
    try:
        staged = latin1_document(vellox.work / "staging", "three-", "Printed from a hot folder")
        shutil.copy(staged.parent / "pic.png", hot / "pic.png")
        os.rename(staged, hot / staged.name)
        assert wait_until(lambda: len(list(out.glob("*.pdf"))) == 3, timeout=60), \
            (list(out.iterdir()), vellox.log_lines(), service.stderr())
    finally:
        assert service.stop() == 0
    # Each PDF is named after its document's own bytes, holds its text and its picture: the
    # relative part was found in the document's folder.
    names = sorted(os.fsencode(p.name) for p in out.glob("*.pdf"))
    assert names == [b"one-caf\xe9.pdf", b"three-caf\xe9.pdf", b"two-caf\xe9.pdf"]
    texts = {os.fsencode(p.name): pdftotext(p) for p in out.glob("*.pdf")}
    assert "Printed from the command line" in texts[b"one-caf\xe9.pdf"]
    assert "Printed from a list" in texts[b"two-caf\xe9.pdf"]
    assert "Printed from a hot folder" in texts[b"three-caf\xe9.pdf"]
    for pdf in out.glob("*.pdf"):
        images = subprocess.run(["pdfimages", "-list", str(pdf)], capture_output=True, text=True).stdout
        assert len(images.splitlines()) == 3, (pdf.name, images)  # two heading lines, one picture
    assert [l for l in vellox.log_lines() if not l.startswith("#0 ")] == []
