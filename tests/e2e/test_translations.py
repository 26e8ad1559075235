"""The user's language: --help in German and French, English for a language without a
catalogue, and a German user's silent print that still reads the configuration's numbers and
writes its failures in the error log's own English. The locales are generated into the test's
own folder (localedef, LOCPATH): the machine's locales stay as they are."""
import shutil
import subprocess

import pytest

from conftest import BINARY, SAMPLE, pdf_pages, pdftotext

A5 = " 148.00x 210.00 mm  A5"


@pytest.fixture(scope="module")
def locales(tmp_path_factory):
    """A LOCPATH folder holding de_DE.UTF-8 and fr_FR.UTF-8."""
    folder = tmp_path_factory.mktemp("locales")
    for name in ("de_DE", "fr_FR"):
        made = subprocess.run(["localedef", "-i", name, "-f", "UTF-8", str(folder / f"{name}.UTF-8")],
                              capture_output=True, text=True)
        assert (folder / f"{name}.UTF-8" / "LC_MESSAGES").exists(), made.stderr
    return folder


@pytest.fixture
def translated(vellox):
    """The program with its catalogues beside it, as in the build tree."""
    shutil.copytree(BINARY.parent / "locale", vellox.program_dir / "locale")
    return vellox


def user(locales, lang):
    return dict(LANG=lang, LOCPATH=str(locales), LC_ALL="", LC_MESSAGES="", LANGUAGE="")


@pytest.mark.parametrize("lang, expected, absent", [
    ("de_DE.UTF-8", ["Optionen:", "Rückgabewert:", "die Konfigurationsdatei FILE verwenden",
                     "jedes Dokument hat die Druckwarteschlange erreicht"], ["Exit status:"]),
    ("fr_FR.UTF-8", ["Options :", "Code de sortie :", "afficher cette aide et quitter"], ["Exit status:"]),
    ("es_ES.UTF-8", ["Options:", "Exit status:", "show this help and exit"], ["Optionen:"]),
])
def test_help_speaks_the_users_language(translated, locales, lang, expected, absent):
    result = translated("--help", env=user(locales, lang))
    assert result.status == 0, result.stderr
    # The usage line and the option names are the program's interface: never translated.
    assert result.stdout.startswith("Usage: vellox [--config FILE]")
    assert "  --check-config FILE " in result.stdout
    for text in expected:
        assert text in result.stdout, (text, result.stdout)
    for text in absent:
        assert text not in result.stdout


def test_a_german_users_silent_print_reads_numbers_and_logs_in_english(translated, locales):
    out = translated.base / "pdf"
    out.mkdir()
    ini = translated.ini(SelectedPrinter="Print to PDF", PdfOutputDir=str(out), PaperSize=A5,
                         Margins_in_mm="1", LeftMargin="12.5", TopMargin="10.5", TimerInterval="100")
    printed = translated(SAMPLE, ini, env=user(locales, "de_DE.UTF-8"))
    assert printed.status == 0, (printed.stderr, printed.log_lines())
    pdfs = list(out.glob("*.pdf"))
    assert len(pdfs) == 1 and pdf_pages(pdfs[0]) >= 1
    assert "Invoice 2026-0042" in pdftotext(pdfs[0])
    info = subprocess.run(["pdfinfo", str(pdfs[0])], capture_output=True, text=True).stdout
    assert "420 x 595 pts" in info or "419.53 x 595.28 pts" in info, info

    missing = translated(translated.work / "nowhere.html", ini, env=user(locales, "de_DE.UTF-8"))
    assert missing.status == 2
    # Callers read the log's texts: they stay as they are in every language.
    assert any("Cannot find file" in line for line in translated.log_lines()), translated.log_lines()
