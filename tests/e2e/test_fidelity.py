"""Documents print as a browser shows them, checked on the PDF of the built-in "Print to PDF"
printer: the syntax of a local file by its name, character sets, default fonts, CJK text,
headers that use the room they have, missing parts of a document and negative margins."""
import pathlib
import re
import subprocess

import pytest

from conftest import SOURCE, pdftotext

FIXTURES = SOURCE / "tests" / "fixtures" / "print"


def print_to_pdf(vellox, document, **keys):
    """Prints document on the PDF printer; (result, the PDF's path or None)."""
    out = vellox.base / "pdf-out"
    out.mkdir(exist_ok=True)
    for old in out.glob("*.pdf"):
        old.unlink()
    settings = dict(SelectedPrinter="Print to PDF", PdfOutputDir=str(out), TimerInterval="100")
    settings.update(keys)
    result = vellox(document, vellox.ini(**settings))
    pdfs = list(out.glob("*.pdf"))
    return result, (pdfs[0] if pdfs else None)


def fonts(pdf):
    """The base font names of a PDF, without their subset prefixes."""
    out = subprocess.run(["pdffonts", str(pdf)], check=True, capture_output=True, text=True).stdout
    names = [line.split()[0] for line in out.splitlines()[2:] if line.strip()]
    return {name.split("+", 1)[-1] for name in names}


def words(pdf):
    """(text, xMin, yMin, xMax, yMax) of every word of the first page."""
    out = subprocess.run(["pdftotext", "-l", "1", "-bbox", str(pdf), "-"], check=True, capture_output=True,
                         text=True).stdout
    found = []
    for m in re.finditer(r'<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">(.*?)</word>', out):
        found.append((m.group(5), *map(float, m.group(1, 2, 3, 4))))
    return found


def test_an_xhtml_manual_named_html_is_parsed_as_html_with_its_style_sheet(vellox):
    # The file starts with an XML declaration and an XHTML doctype, and its <html> has no xmlns:
    # browsers parse it as HTML because of its name, so the style sheet applies.
    result, pdf = print_to_pdf(vellox, FIXTURES / "xhtml-no-xmlns.html")
    assert result.status == 0, (result.stderr, result.log_lines())
    assert {"DejaVuSans-Bold", "DejaVuSerif", "DejaVuSansMono"} <= fonts(pdf)
    text = pdftotext(pdf)
    assert "Generated Manual" not in text  # the title is no body text
    heights = {w[0]: w[4] - w[2] for w in words(pdf)}
    assert heights["Installing"] > 2.5 * heights["Run"]  # a 40 px heading over 12 px text


@pytest.mark.parametrize("name, expected", [
    ("utf8-no-charset.txt", "Changelog entry by Ren\u00e9 M\u00fcller and \u041f\u0451\u0442\u0440 \u0418\u0432\u0430\u043d\u043e\u0432"),
    ("windows-1252-no-charset.txt", "Notes by Ren\u00e9 M\u00fcller, price \u20ac 5"),
])
def test_text_without_a_charset_is_read_as_utf8_when_it_is_else_as_windows_1252(vellox, name, expected):
    result, pdf = print_to_pdf(vellox, FIXTURES / name)
    assert result.status == 0, (result.stderr, result.log_lines())
    assert pdftotext(pdf).strip() == expected


@pytest.mark.parametrize("content_type, body, expected", [
    ("text/plain", "Ren\u00e9 \u041f\u0451\u0442\u0440".encode("utf-8"), "Ren\u00e9 \u041f\u0451\u0442\u0440"),
    ("text/plain; charset=iso-8859-1", "Ren\u00e9".encode("utf-8"), "Ren\u00c3\u00a9"),  # the server's word holds
    ("text/html", "<p>Ren\u00e9</p>".encode("cp1252"), "Ren\u00e9"),
])
def test_a_servers_answer_keeps_its_type_and_plain_text_without_a_charset_reads_as_utf8(
        vellox, http_server, content_type, body, expected):
    http_server.routes["/doc"] = lambda h: h._send(200, body, content_type)
    result, pdf = print_to_pdf(vellox, http_server.url("/doc"))
    assert result.status == 0, (result.stderr, result.log_lines())
    assert pdftotext(pdf).strip() == expected


def test_a_page_that_sets_no_font_prints_in_the_browsers_serif_and_monospace(vellox):
    result, pdf = print_to_pdf(vellox, FIXTURES / "no-font.html")
    assert result.status == 0, (result.stderr, result.log_lines())
    assert fonts(pdf) == {"LiberationSerif", "DejaVuSansMono"}


def test_cjk_text_prints_as_glyphs_and_stays_text(vellox):
    result, pdf = print_to_pdf(vellox, FIXTURES / "cjk.html")
    assert result.status == 0, (result.stderr, result.log_lines())
    assert "\u4e2d\u6587\u6253\u5370\u6d4b\u8bd5 \u65e5\u672c\u8a9e\u306e\u30c6\u30ad\u30b9\u30c8" in pdftotext(pdf)
    assert any("WenQuanYi" in f or "DroidSansFallback" in f for f in fonts(pdf)), fonts(pdf)


def test_a_lone_header_text_uses_the_whole_line_and_is_not_shortened(vellox):
    title = "Annual report of the regional offices, with every table and appendix"
    result, pdf = print_to_pdf(vellox, FIXTURES / "long-title.html", PrintHeaders="1", LeftHeader="Title",
                               CenterHeader="--blank--", RightHeader="--blank--")
    assert result.status == 0, (result.stderr, result.log_lines())
    header = [w for w in words(pdf) if w[4] <= 28.4]  # inside the 10 mm top margin
    assert " ".join(w[0] for w in header) == title
    assert "\u2026" not in pdftotext(pdf)
    left, right = 28.35, 595.28 - 28.35
    assert max(w[3] for w in header) > left + (right - left) / 3  # wider than a third


@pytest.mark.parametrize("ignore, status", [("0", 5), ("1", 0)])
def test_a_missing_image_or_style_sheet_fails_the_job_unless_told_to_ignore_it(vellox, ignore, status):
    result, pdf = print_to_pdf(vellox, FIXTURES / "missing-image.html", IgnoreResourceErrors=ignore)
    assert result.status == status, (result.stderr, result.log_lines())
    if status:
        assert pdf is None
        assert result.log_lines() and all(line.startswith("#5 ") for line in result.log_lines()), result.log_lines()
    else:
        assert "Logo below is missing." in pdftotext(pdf)
        assert result.log_lines() == []


def test_a_missing_document_still_fails_when_missing_parts_are_ignored(vellox):
    result, pdf = print_to_pdf(vellox, FIXTURES / "no-such-document.html", IgnoreResourceErrors="1")
    assert result.status == 2, (result.stderr, result.log_lines())
    assert pdf is None


def test_negative_margins_print_at_the_paper_edge(vellox):
    # sizes.html has no margins of its own: a 96 px box, then a line of text.
    result, pdf = print_to_pdf(vellox, FIXTURES / "sizes.html", LeftMargin="-50", TopMargin="-20")
    assert result.status == 0, (result.stderr, result.log_lines())
    [line] = words(pdf)
    assert len(line[0]) == 60
    assert line[1] < 1, line  # at the left edge of the paper, not off it
    assert 72 < line[2] < 80, line  # below the box, which starts at the top edge
