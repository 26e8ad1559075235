"""A single document printed silently, end to end: the exit status, the job the virtual printer
received (paper, tray, two-sided mode, copies, collation), the printed PDF's headers and footers,
and the built-in PDF printer."""
import pathlib

import pytest

from conftest import SAMPLE, SIMPLEX, VIRTUAL, pdf_pages, pdftotext

A4 = " 210.00x 297.00 mm  A4"
A5 = " 148.00x 210.00 mm  A5"
LETTER = " 215.90x 279.40 mm  Letter"


# Paper sizes as media-col gives them (hundredths of a millimetre).
SIZES = {"iso_a4_210x297mm": (21000, 29700), "iso_a5_148x210mm": (14800, 21000),
         "na_letter_8.5x11in": (21590, 27940)}


def received_paper(job):
    """The paper as the printer received it: the media keyword, or the size inside media-col
    (CUPS may turn the one into the other on the way)."""
    if job["IPP_MEDIA"]:
        return job["IPP_MEDIA"]
    col = job["IPP_MEDIA_COL"]
    for keyword, (x, y) in SIZES.items():
        if f"x-dimension={x} y-dimension={y}" in col:
            return keyword
    return col


# Configuration file settings, the extra command-line words, and what the printer must receive.
JOB_CASES = [
    pytest.param(
        dict(SelectedPrinter=VIRTUAL, PaperSize=A5, PaperTray="Tray 2", Duplex="Yes, Flip Over",
             NumCopies="2", Collate="1"),
        [],
        dict(media="iso_a5_148x210mm", source="tray-2", sides="two-sided-long-edge", copies="2",
             handling="separate-documents-collated-copies"),
        id="a5-tray2-long-edge-two-collated"),
    pytest.param(
        dict(SelectedPrinter=VIRTUAL, PaperSize=LETTER, Duplex="Yes, Flip Up", NumCopies="3",
             Collate="0"),
        [],
        dict(media="na_letter_8.5x11in", source=None, sides="two-sided-short-edge", copies="3",
             handling="separate-documents-uncollated-copies"),
        id="letter-short-edge-three-uncollated"),
    pytest.param(
        dict(SelectedPrinter="no-such-printer", PaperSize=A4, Duplex="No", NumCopies="1"),
        [f"/P:{VIRTUAL}"],
        dict(media="iso_a4_210x297mm", source=None, sides="one-sided", copies=None, handling=None),
        id="printer-from-P-option-wins"),
    # Paper and tray by name, keyword or size instead of the exact texts.
    pytest.param(
        dict(SelectedPrinter=VIRTUAL, PaperSize="a5", PaperTray="TRAY-2"),
        [], dict(media="iso_a5_148x210mm", source="tray-2", sides="one-sided", copies=None, handling=None),
        id="paper-by-name-tray-by-keyword"),
    pytest.param(
        dict(SelectedPrinter=VIRTUAL, PaperSize="na_letter_8.5x11in", PaperTray="tray 2"),
        [], dict(media="na_letter_8.5x11in", source="tray-2", sides="one-sided", copies=None, handling=None),
        id="paper-by-keyword-tray-by-name"),
    pytest.param(
        dict(SelectedPrinter=VIRTUAL, PaperSize="148 x 210 mm"),
        [], dict(media="iso_a5_148x210mm", source=None, sides="one-sided", copies=None, handling=None),
        id="paper-by-size"),
]


@pytest.mark.parametrize("keys, extra, expected", JOB_CASES)
def test_html_file_prints_with_the_configured_job(vellox, printenv, keys, extra, expected):
    ini = vellox.ini(**keys)
    before = printenv.job_records(VIRTUAL)
    result = vellox(SAMPLE, ini, *extra)
    assert result.status == 0, (result.stderr, result.log_lines())
    jobs = printenv.wait_new_jobs(before, VIRTUAL)
    assert len(jobs) == 1
    job = jobs[0]
    assert received_paper(job) == expected["media"], job.attributes
    if expected["source"]:
        # The tray travels inside media-col.
        assert f"media-source={expected['source']}" in job["IPP_MEDIA_COL"], job.attributes
    assert job["IPP_SIDES"] == expected["sides"]
    if expected["copies"]:
        assert job["IPP_COPIES"] == expected["copies"]
    else:
        assert job["IPP_COPIES"] in ("", "1")
    if expected["handling"]:
        assert job["IPP_MULTIPLE_DOCUMENT_HANDLING"] == expected["handling"]
    assert "Invoice 2026-0042" in job.text()
    assert result.log_lines() == []


def test_text_file_prints(vellox, printenv):
    text = vellox.work / "notes.txt"
    text.write_text("".join(f"Line {n} of a plain text file\n" for n in range(1, 121)))
    before = printenv.job_records(VIRTUAL)
    result = vellox(text, vellox.ini(SelectedPrinter=VIRTUAL))
    assert result.status == 0, (result.stderr, result.log_lines())
    [job] = printenv.wait_new_jobs(before, VIRTUAL)
    printed = job.text()
    assert "Line 1 of a plain text file" in printed
    assert "Line 120 of a plain text file" in printed
    assert pdf_pages(job.pdf) >= 2


def test_headers_and_footers_are_printed_on_every_page(vellox, printenv):
    page = vellox.work / "long.html"
    page.write_text("<html><head><title>Long Report</title></head><body>"
                    + "".join(f"<p>Paragraph {n}</p>" for n in range(1, 160)) + "</body></html>")
    ini = vellox.ini(SelectedPrinter=VIRTUAL, PrintHeaders="1", LeftHeader="Title",
                     RightHeader="Confidential", PrintFooters="1", CenterFooter="--blank--",
                     RightFoother="Page # of #")
    before = printenv.job_records(VIRTUAL)
    result = vellox(page, ini)
    assert result.status == 0, (result.stderr, result.log_lines())
    [job] = printenv.wait_new_jobs(before, VIRTUAL)
    pages = pdf_pages(job.pdf)
    assert pages >= 2
    text = job.text().split("\f")
    for number in range(1, pages + 1):
        sheet = text[number - 1]
        assert "Long Report" in sheet
        assert "Confidential" in sheet
        assert f"{number} of {pages}" in sheet.replace("Page ", "")


def test_a_page_that_sends_itself_elsewhere_prints_the_page_it_went_to(vellox, printenv):
    target = vellox.work / "target.html"
    target.write_text("<html><head><title>Target Page</title></head><body><p>Arrived here</p></body></html>")
    page = vellox.work / "redirect.html"
    page.write_text("<html><head><title>Redirecting</title><script>location.replace('target.html')</script>"
                    "</head><body><p>Leaving</p></body></html>")
    ini = vellox.ini(SelectedPrinter=VIRTUAL, PrintHeaders="1", LeftHeader="Title", RightHeader="URL")
    before = printenv.job_records(VIRTUAL)
    result = vellox(page, ini)
    assert result.status == 0, (result.stderr, result.log_lines())
    [job] = printenv.wait_new_jobs(before, VIRTUAL)
    text = job.text()
    assert "Arrived here" in text and "Leaving" not in text
    # The header belongs to the page printed, not to the one that sent it there.
    assert "Target Page" in text and "Redirecting" not in text, text
    assert job["IPP_JOB_NAME"] == "Target Page"
    assert len(printenv.wait_new_jobs(before, VIRTUAL, count=2, timeout=1.0)) == 1


def test_print_file_name_prints_the_file_name_as_title(vellox, printenv):
    page = vellox.work / "quarterly-report.html"
    page.write_text("<html><head><title>Inner Title</title></head><body>Body text</body></html>")
    ini = vellox.ini(SelectedPrinter=VIRTUAL, PrintFileName="1", PrintHeaders="1", LeftHeader="Title")
    before = printenv.job_records(VIRTUAL)
    result = vellox(page, ini)
    assert result.status == 0, (result.stderr, result.log_lines())
    [job] = printenv.wait_new_jobs(before, VIRTUAL)
    text = job.text()
    assert "quarterly-report.html" in text
    assert "Inner Title" not in text


def test_pdf_printer_writes_the_document_into_the_output_folder(vellox):
    out = vellox.base / "pdf-out"
    out.mkdir()
    ini = vellox.ini(SelectedPrinter="Print to PDF", PdfOutputDir=str(out), PaperSize=A5)
    result = vellox(SAMPLE, ini)
    assert result.status == 0, (result.stderr, result.log_lines())
    pdfs = list(out.glob("*.pdf"))
    assert len(pdfs) == 1
    assert "Invoice 2026-0042" in pdftotext(pdfs[0])
    # The engine's fonts are embedded whole; what is written keeps only the glyphs drawn.
    assert pdfs[0].stat().st_size < 100 * 1024
    assert "Thank you for your order." in pdftotext(pdfs[0])
    # A second print never overwrites the first.
    assert vellox(SAMPLE, ini).status == 0
    assert len(list(out.glob("*.pdf"))) == 2


def test_a_run_without_display_prints_on_a_private_x_server(vellox, printenv):
    before = printenv.job_records(SIMPLEX)
    result = vellox(SAMPLE, vellox.ini(SelectedPrinter=SIMPLEX), unset=("DISPLAY", "WAYLAND_DISPLAY"))
    assert result.status == 0, (result.stderr, result.log_lines())
    [job] = printenv.wait_new_jobs(before, SIMPLEX)
    assert "Invoice 2026-0042" in job.text()


def test_a_page_served_over_http_prints(vellox, printenv, http_server):
    before = printenv.job_records(VIRTUAL)
    result = vellox(http_server.url("/page.html"), vellox.ini(SelectedPrinter=VIRTUAL))
    assert result.status == 0, (result.stderr, result.log_lines())
    [job] = printenv.wait_new_jobs(before, VIRTUAL)
    assert "Served over HTTP." in job.text()


def test_help_and_version(vellox):
    help_ = vellox("--help")
    assert help_.status == 0
    assert "Usage: vellox" in help_.stdout
    assert "Exit status" in help_.stdout
    version = vellox("--version")
    assert version.status == 0
    assert version.stdout.strip() == "Vellox 8.11"
    # Beside other words they still win: nothing is printed.
    other = vellox(SAMPLE, "--version", vellox.ini(SelectedPrinter=VIRTUAL))
    assert other.status == 0
    assert other.stdout.strip() == "Vellox 8.11"


RECENT = """<?xml version="1.0" encoding="UTF-8"?>
<xbel version="1.0"
      xmlns:bookmark="http://www.freedesktop.org/standards/desktop-bookmarks"
      xmlns:mime="http://www.freedesktop.org/standards/shared-mime-info"
>
  <bookmark href="file:///home/someone/report.odt" added="2026-12-01T10:00:00Z" modified="2026-12-01T10:00:00Z" visited="2026-12-01T10:00:00Z">
    <info>
      <metadata owner="http://freedesktop.org">
        <mime:mime-type type="application/vnd.oasis.opendocument.text"/>
        <bookmark:applications>
          <bookmark:application name="Writer" exec="&apos;writer %u&apos;" modified="2026-12-01T10:00:00Z" count="1"/>
        </bookmark:applications>
      </metadata>
    </info>
  </bookmark>
</xbel>
"""


def test_printing_keeps_the_users_recent_files(vellox, printenv):
    """The engine's file printer registers each PDF it writes as a recent file: the user's own
    entries must survive a run, and none of ours may stay behind."""
    recent = vellox.home / ".local/share/recently-used.xbel"
    recent.parent.mkdir(parents=True, exist_ok=True)
    recent.write_text(RECENT)
    out = vellox.work / "pdf"
    out.mkdir()
    for _ in range(2):
        result = vellox(SAMPLE, vellox.ini(SelectedPrinter="Print to PDF", PdfOutputDir=str(out)))
        assert result.status == 0, (result.stderr, result.log_lines())
    text = recent.read_text()
    assert 'href="file:///home/someone/report.odt"' in text
    assert "vellox-print-" not in text
    assert len(list(out.glob("*.pdf"))) == 2


def x_server_accepts_without_cookie(socket_path):
    """Sends an X11 connection setup without authorisation; True when the server accepts it."""
    import socket
    import struct
    s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    s.settimeout(5)
    try:
        s.connect(socket_path)
        s.sendall(struct.pack("<BxHHHHxx", ord("l"), 11, 0, 0, 0))
        reply = s.recv(1)
    finally:
        s.close()
    return reply == b"\x01"


def test_the_private_x_server_admits_only_our_run(vellox, http_server, tmp_path):
    """Without a display a run starts its own X server; another local program must not be able
    to connect to it (it would see the documents being printed)."""
    import glob
    import os
    import subprocess
    import time
    before = set(glob.glob("/tmp/.X11-unix/X*"))
    environment = dict(vellox.env)
    for name in ("DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY"):
        environment.pop(name, None)
    # A page that never answers keeps the run (and its server) alive until JobTimeout.
    proc = subprocess.Popen([str(vellox.binary), http_server.url("/slow"),
                             str(vellox.ini(SelectedPrinter="Print to PDF", JobTimeout="8"))],
                            env=environment, cwd=str(vellox.work), stdin=subprocess.DEVNULL,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        new = []
        deadline = time.monotonic() + 6
        while not new and time.monotonic() < deadline:
            time.sleep(0.1)
            new = sorted(set(glob.glob("/tmp/.X11-unix/X*")) - before)
        assert new, "no private X server appeared"
        for path in new:
            assert not x_server_accepts_without_cookie(path), path
    finally:
        proc.wait(timeout=60)
    leftovers = glob.glob(os.path.join(environment.get("TMPDIR", "/tmp"), "vellox-display-*"))
    assert leftovers == []
