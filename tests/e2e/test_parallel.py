"""Lists and hot folders printed several documents at once (ParallelJobs): the jobs are handed to
the spooler in list order even when later documents are ready first, and every entry keeps its own
log line. The order is read where it is kept: the built-in PDF printer writes each job as it is
handed over (a CUPS queue may print jobs handed over back to back in another order when it
retries one)."""
import pathlib
import re
import signal
import socket
import subprocess
import threading

from conftest import VIRTUAL, pdftotext
from lists_support import LIST_KEYS, document, wait_until, write_list
from service_support import drop, monitor_ini

LINE = re.compile(r"^#(\d+)  \d\d/\d\d/\d\d-\d\d:\d\d:\d\d  (.*)$")


def logged(result):
    return [(int(m.group(1)), m.group(2)) for m in map(LINE.match, result.log_lines()) if m]


def held_pages(server, count, release_after):
    """`count` served pages; the first is answered only once the pages numbered in
    `release_after` have been answered, so those are ready (and printed) before it. With one
    document at a time they would never be asked for before it is answered: the hold then ends
    after a few seconds and the order proves nothing, which the check on `released` catches."""
    answered = {n: threading.Event() for n in release_after}
    released = threading.Event()
    urls = []
    for n in range(1, count + 1):
        body = (f"<html><head><title>Parallel {n}</title></head>"
                f"<body><h1>Parallel document {n}</h1></body></html>").encode()

        def handler(h, n=n, body=body):
            if n == 1:
                if all(e.wait(8) for e in answered.values()):
                    released.set()
            h._send(200, body)
            if n in answered:
                answered[n].set()
        # Every document has the same name: the built-in PDF printer numbers its files in the
        # order the jobs were handed over ("doc.pdf", "doc (2).pdf", ...).
        server.routes[f"/p{n}/doc.html"] = handler
        urls.append(server.url(f"/p{n}/doc.html"))
    return urls, released


def marker_order(jobs):
    numbers = []
    for job in jobs:
        found = re.search(r"Parallel document (\d+)", job.text())
        numbers.append(int(found.group(1)) if found else None)
    return numbers


def handed_over(folder):
    """The document numbers of the PDFs the built-in printer wrote, in the order it got them."""
    def place(pdf):
        found = re.fullmatch(r"doc(?: \((\d+)\))?", pdf.stem)
        return int(found.group(1) or 1)
    pdfs = sorted(pathlib.Path(folder).glob("doc*.pdf"), key=place)
    return [int(re.search(r"Parallel document (\d+)", pdftotext(p)).group(1)) for p in pdfs]


def test_four_at_once_print_in_list_order_and_log_each_failure_in_its_place(vellox, http_server):
    """A visible list without questions: entry 3 is an error page, entry 6 a missing file; both
    are logged in list order, everything else prints in list order though entries 2-4 are ready
    before entry 1."""
    urls, released = held_pages(http_server, 8, release_after=(2, 4))
    urls[2] = http_server.url("/not-there.html")
    missing = f"file://{vellox.work}/gone.html"
    entries = urls[:5] + [missing] + urls[6:]
    listing = write_list(vellox.work / "eight.lis", entries)
    out = vellox.work / "pdf"
    out.mkdir()

    result = vellox(listing, vellox.ini(**dict(LIST_KEYS, VisiblePList="1", ShowFileListErrors="0",
                                                ParallelJobs="4", SelectedPrinter="Print to PDF",
                                                PdfOutputDir=str(out))))

    assert result.status == 0, (result.stderr, result.log_lines())
    assert released.is_set(), "entries 2 and 4 were not loaded while entry 1 was"
    assert logged(result) == [(2, f"Cannot find file: {urls[2]}"), (2, f"Cannot find file: {missing}")]
    assert handed_over(out) == [1, 2, 4, 5, 7, 8]


def test_silent_list_at_four_at_once_ends_at_its_first_failure(vellox, printenv, http_server):
    """Entry 3 fails to load while later entries are already loading: entries 1 and 2 are
    printed, the run ends with the failure's code and one line, nothing after it is printed."""
    urls, released = held_pages(http_server, 6, release_after=(2,))
    with socket.socket() as probe:  # a loopback port nobody listens on
        probe.bind(("127.0.0.1", 0))
        port = probe.getsockname()[1]
    urls[2] = f"http://127.0.0.1:{port}/refused.html"
    listing = write_list(vellox.work / "six.lis", urls)
    before = printenv.job_records(VIRTUAL)

    result = vellox(listing, vellox.ini(**dict(LIST_KEYS, ParallelJobs="4")))

    entries = logged(result)
    assert result.status != 0 and len(entries) == 1 and entries[0][0] == result.status, (result.stderr, entries)
    assert urls[2] in entries[0][1]
    assert printenv.wait_queue_idle(VIRTUAL)
    jobs = printenv.wait_new_jobs(before, VIRTUAL, count=3, timeout=1.0)
    assert sorted(marker_order(jobs)) == [1, 2]


def test_hot_folder_four_at_once_prints_every_file_in_the_order_taken(vellox):
    """`--monitor` at four at once: the files there at its start are taken by name, four in one
    look; each is printed once, in that order, and deleted once its job was handed over."""
    hot = vellox.work / "in"
    hot.mkdir()
    for n in range(6):
        drop(hot, f"file{n}.html", f"Hot document {n}")
    ini = monitor_ini(vellox, hot, ParallelJobs="4")
    env = dict(vellox.env, TMPDIR=str(vellox.base / "tmp"), HOME=str(vellox.base / "home"))
    env.pop("DISPLAY", None)
    for d in ("tmp", "home"):
        (vellox.base / d).mkdir(exist_ok=True)
    with open(vellox.work / "stdout.txt", "w") as out:
        service = subprocess.Popen([str(vellox.binary), "--monitor", str(ini)], env=env, cwd=str(vellox.work),
                                   stdin=subprocess.DEVNULL, stdout=out, stderr=subprocess.DEVNULL)
        try:
            assert wait_until(lambda: not list(hot.glob("*.html")), timeout=60), "printed files are deleted"
        finally:
            service.send_signal(signal.SIGTERM)
            status = service.wait(30)
    assert status == 0
    # One line a job, as the spooler took it: the PDF written.
    lines = (vellox.work / "stdout.txt").read_text().split()
    assert [pathlib.Path(line).stem for line in lines] == [f"file{n}" for n in range(6)]
    assert [l for l in vellox.log_lines() if not l.startswith("#0 ")] == []
