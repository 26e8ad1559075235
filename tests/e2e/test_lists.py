"""Silent file printing lists, end to end: the jobs the virtual printer receives, in order and with
the configured device settings for every entry, the error log's lines and the exit status."""
import re
import time

import pytest

from conftest import VIRTUAL, pdf_pages, pdftotext
from lists_support import (A4, A5, LETTER, LIST_KEYS, Background, Screen, document, page_size_pt,
                           private_display, write_list, xdotool_available)

LINE = re.compile(r"^#(\d+)  \d\d/\d\d/\d\d-\d\d:\d\d:\d\d  (.*)$")


def logged(result):
    entries = []
    for line in result.log_lines():
        match = LINE.match(line)
        assert match, f"malformed log line {line!r}"
        entries.append((int(match.group(1)), match.group(2)))
    return entries


def test_missing_entry_is_logged_and_the_others_print_in_order(vellox, printenv):
    first = document(vellox.work, "first.html", "Entry one")
    third = document(vellox.work, "third.html", "Entry three")
    missing = f"file://{vellox.work}/missing.html"
    listing = write_list(vellox.work / "batch.lis", [first, missing, third])
    before = printenv.job_records(VIRTUAL)

    result = vellox(listing, vellox.ini(**LIST_KEYS))

    assert result.status == 0, (result.stderr, result.log_lines())
    assert logged(result) == [(2, f"Cannot find file: {missing}")]
    jobs = printenv.wait_new_jobs(before, VIRTUAL, count=2)
    assert [("Entry one" in j.text(), "Entry three" in j.text()) for j in jobs] == \
        [(True, False), (False, True)]
    # Nothing else arrives after the run.
    assert len(printenv.wait_new_jobs(before, VIRTUAL, count=3, timeout=1.0)) == 2


@pytest.mark.parametrize("content, says", [(None, "Does not exist!"), (b"\r\n  \r\n", "is empty!")],
                         ids=["missing", "empty"])
def test_silent_list_without_entries_on_its_own_display_ends_with_2(vellox, content, says):
    """Without a display nobody could answer the list's message box: the run says it on the
    standard error stream and ends."""
    listing = vellox.work / "none.lis"
    if content is not None:
        listing.write_bytes(content)
    result = vellox(listing, vellox.ini(**LIST_KEYS), unset=("DISPLAY", "WAYLAND_DISPLAY"), timeout=60)
    assert result.status == 2, (result.stderr, result.log_lines())
    assert f"Message: The file printing list:\n{listing}\n{says}" in result.stderr


def test_entry_that_fails_to_load_ends_a_silent_list(vellox, printenv):
    """A plain path is handed to the engine as written; its load failure ends a silent run with
    the failure's code, and the entries after it are not printed."""
    first = document(vellox.work, "first.html", "Entry one")
    third = document(vellox.work, "third.html", "Entry three")
    missing = vellox.work / "missing.html"
    listing = write_list(vellox.work / "batch.lis", [first, missing, third])
    before = printenv.job_records(VIRTUAL)

    result = vellox(listing, vellox.ini(**LIST_KEYS))

    assert result.status != 0, (result.stderr, result.log_lines())
    entries = logged(result)
    assert len(entries) == 1 and entries[0][0] == result.status, entries
    assert str(missing) in entries[0][1]
    jobs = printenv.wait_new_jobs(before, VIRTUAL, count=2, timeout=2.0)
    assert len(jobs) == 1 and "Entry one" in jobs[0].text()


# Device settings for every entry, with one preparation for the list and with one per entry.
DEVICE_CASES = [
    pytest.param(
        dict(PaperSize=A5, PaperTray="Tray 2", Duplex="Yes, Flip Over", NumCopies="2", Collate="1"),
        dict(size=(420, 595), source="tray-2", sides="two-sided-long-edge", copies="2",
             handling="separate-documents-collated-copies"),
        id="a5-tray2-long-edge-two-collated"),
    pytest.param(
        dict(PaperSize=LETTER, PaperTray="Manual", Duplex="Yes, Flip Up", NumCopies="3", Collate="0"),
        dict(size=(612, 792), source="manual", sides="two-sided-short-edge", copies="3",
             handling="separate-documents-uncollated-copies"),
        id="letter-manual-short-edge-three-uncollated"),
]


@pytest.mark.parametrize("each_job", ["0", "1"], ids=["one-preparation", "configure-each-job"])
@pytest.mark.parametrize("keys, expected", DEVICE_CASES)
def test_every_entry_reaches_the_printer_with_the_configured_device_settings(
        vellox, printenv, keys, expected, each_job):
    docs = [document(vellox.work, f"doc{n}.html", f"Document {n}") for n in range(1, 4)]
    listing = write_list(vellox.work / "three.lis", docs)
    before = printenv.job_records(VIRTUAL)

    result = vellox(listing, vellox.ini(**LIST_KEYS, **keys, ConfigureEachJob=each_job))

    assert result.status == 0, (result.stderr, result.log_lines())
    assert result.log_lines() == []
    jobs = printenv.wait_new_jobs(before, VIRTUAL, count=3)
    assert len(jobs) == 3
    for n, job in enumerate(jobs, start=1):
        where = f"entry {n}: {job.attributes}"
        assert f"Document {n}" in job.text(), where
        assert f"media-source={expected['source']}" in job["IPP_MEDIA_COL"], where
        assert job["IPP_SIDES"] == expected["sides"], where
        assert job["IPP_COPIES"] == expected["copies"], where
        assert job["IPP_MULTIPLE_DOCUMENT_HANDLING"] == expected["handling"], where
        assert page_size_pt(job.pdf) == expected["size"], where


def test_list_to_the_built_in_pdf_printer_writes_one_file_per_entry(vellox):
    out = vellox.work / "pdf-out"
    out.mkdir()
    docs = [document(vellox.work, f"page{n}.html", f"Page {n}") for n in range(1, 4)]
    listing = write_list(vellox.work / "pdf.lis", docs, newline="\n")
    keys = dict(LIST_KEYS, SelectedPrinter="Print to PDF", PdfOutputDir=str(out), PaperSize=A4)

    result = vellox(listing, vellox.ini(**keys))

    assert result.status == 0, (result.stderr, result.log_lines())
    pdfs = sorted(out.glob("*.pdf"))
    assert len(pdfs) == 3, pdfs
    texts = [pdftotext(p) for p in pdfs]
    for n in range(1, 4):
        assert sum(f"Page {n}" in t for t in texts) == 1, texts
    assert all(pdf_pages(p) == 1 and page_size_pt(p) == (595, 842) for p in pdfs)


@pytest.mark.skipif(not xdotool_available(), reason="xdotool is not installed")
@pytest.mark.parametrize("keys, status, printed", [
    (["alt+y"], 0, ["Entry one", "Entry three"]),
    (["alt+n"], 2, ["Entry one"]),
    (["Return"], 2, ["Entry one"]),  # No is the default button
], ids=["yes-goes-on", "no-ends-with-2", "enter-means-no"])
def test_visible_list_asks_after_a_missing_entry(vellox, printenv, keys, status, printed):
    first = document(vellox.work, "first.html", "Entry one")
    third = document(vellox.work, "third.html", "Entry three")
    missing = f"file://{vellox.work}/missing.html"
    listing = write_list(vellox.work / "batch.lis", [first, missing, third])
    ini = vellox.ini(**dict(LIST_KEYS, VisiblePList="1", ShowFileListErrors="1"))
    before = printenv.job_records(VIRTUAL)

    with private_display() as display:
        run = Background(vellox, [listing, ini], dict(DISPLAY=display))
        try:
            answered = Screen(display).answer("Cannot find file", *keys)
            run.proc.wait(60)
        finally:
            code = run.end()
    assert answered, run.stderr
    assert code == status, (run.stderr, vellox.log_lines())
    assert logged_codes(vellox) == [2]
    jobs = printenv.wait_new_jobs(before, VIRTUAL, count=len(printed))
    # The run has ended: once the queue has passed on everything it was given, no job is missing.
    assert printenv.wait_queue_idle(VIRTUAL)
    jobs = printenv.wait_new_jobs(before, VIRTUAL, count=len(printed) + 1, timeout=0)
    assert [next((m for m in ("Entry one", "Entry three") if m in j.text()), "?") for j in jobs] == printed


def logged_codes(run):
    return [int(LINE.match(line).group(1)) for line in run.log_lines()]
