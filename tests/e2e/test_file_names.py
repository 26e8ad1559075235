"""File names that are not UTF-8 (a Latin-1 "café"): the program keeps their bytes, and the error
log shows the bytes that are not UTF-8 escaped, on the line of their own failure."""
import os

LATIN1 = os.fsdecode(b"caf\xe9")  # the bytes c a f 0xE9, as Python holds them


def test_missing_latin1_name_is_found_missing_and_logged_escaped(vellox):
    ini = vellox.ini(SelectedPrinter="Print to PDF", PdfOutputDir=str(vellox.work), TimerInterval="100")
    missing = vellox.work / f"{LATIN1}-missing.html"
    result = vellox(missing, ini)
    assert result.status == 2, (result.stderr, result.log_lines())
    expected = os.fsencode(str(missing)).replace(b"\xe9", b"\\xE9").decode("ascii")
    assert result.log_lines() == [result.log_lines()[0]]
    assert result.log_lines()[0].endswith(f"  Cannot find file: {expected}")
