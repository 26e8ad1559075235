"""Runs ended by a signal: a single file or a list cancels what is in flight, removes its private
folders, logs one "Interrupted" line and ends with 128 + the signal; the window closes as
File > Exit does."""
import re
import signal
import time

import pytest

from conftest import VIRTUAL
from lists_support import (Background, Screen, document, private_display, wait_until, write_list,
                           xdotool_available)
from run_support import hanging_route, private_folders, wait_group_gone

LINE = re.compile(r"^#(\d+)  \d\d/\d\d/\d\d-\d\d:\d\d:\d\d  (.*)$")
NO_DISPLAY = dict(DISPLAY="", WAYLAND_DISPLAY="")


def entries(run):
    out = []
    for line in run.log_lines():
        match = LINE.match(line)
        assert match, f"malformed log line {line!r}"
        out.append((int(match.group(1)), match.group(2)))
    return out


def interrupt(vellox, run, signo, name):
    run.proc.send_signal(signo)
    run.proc.wait(20)
    assert run.proc.returncode == 128 + signo, (run.proc.returncode, run.proc.stderr.read())
    assert entries(vellox) == [(32, f"Interrupted: {name}")]
    assert private_folders(vellox.tmp) == []
    assert wait_group_gone(run.proc.pid), "engine processes outlived the run"


@pytest.mark.parametrize("signo", [signal.SIGTERM, signal.SIGINT, signal.SIGHUP],
                         ids=["term", "int", "hup"])
def test_signal_during_a_load(vellox, http_server, signo):
    arrived = hanging_route(http_server, "/hang.html")
    url = http_server.url("/hang.html")
    ini = vellox.ini(SelectedPrinter="Print to PDF", JobTimeout="60", TimerInterval="100")
    run = Background(vellox, [url, ini], NO_DISPLAY)
    assert arrived.wait(30), "the page was never asked for"
    interrupt(vellox, run, signo, url)


def test_signal_during_a_list_keeps_the_job_at_the_spooler(vellox, printenv, http_server):
    arrived = hanging_route(http_server, "/hang.html")
    url = http_server.url("/hang.html")
    first = document(vellox.work, "first.html", "Entry one")
    listing = write_list(vellox.work / "batch.lis", [first, url, first])
    before = printenv.job_records(VIRTUAL)
    ini = vellox.ini(SelectedPrinter=VIRTUAL, VisiblePList="0", TimerInterval="100", JobTimeout="60")
    run = Background(vellox, [listing, ini], NO_DISPLAY)
    assert arrived.wait(30), "the second entry was never asked for"
    interrupt(vellox, run, signal.SIGTERM, url)
    jobs = printenv.wait_new_jobs(before, VIRTUAL, count=1)
    assert len(jobs) == 1 and "Entry one" in jobs[0].text()
    assert len(printenv.wait_new_jobs(before, VIRTUAL, count=2, timeout=1.0)) == 1


def long_document(folder):
    """A document of a few hundred pages: its print takes long enough to be caught in flight."""
    para = "<p>" + "A line of a long report that takes the engine a while to print. " * 12 + "</p>"
    path = folder / "long.html"
    path.write_text("<!DOCTYPE html><html><body>" + para * 3000 + "</body></html>")
    return path


def test_sigterm_during_a_print_sends_nothing(vellox):
    doc = long_document(vellox.work)
    out = vellox.work / "pdf"
    out.mkdir()
    ini = vellox.ini(SelectedPrinter="Print to PDF", PdfOutputDir=str(out), TimerInterval="100",
                     JobTimeout="120")
    run = Background(vellox, [doc, ini], NO_DISPLAY)
    # The print's private folder appears when the print starts and goes when its PDF is handed on.
    deadline = time.monotonic() + 60
    while not any(n.startswith("vellox-print-") for n in private_folders(vellox.tmp)):
        assert run.running(), run.proc.stderr.read()
        assert time.monotonic() < deadline, "the print never started"
        time.sleep(0.005)
    interrupt(vellox, run, signal.SIGTERM, doc.as_uri())
    assert list(out.iterdir()) == []


@pytest.mark.skipif(not xdotool_available(), reason="xdotool is not installed")
def test_signal_closes_the_window_as_file_exit(vellox):
    with private_display() as display:
        screen = Screen(display)
        run = Background(vellox, [], dict(DISPLAY=display))
        assert wait_until(lambda: any(n.startswith("Vellox") for n in screen.visible().values())), \
            "the window did not open"
        run.proc.send_signal(signal.SIGTERM)
        run.proc.wait(20)
        assert run.proc.returncode == 0
        assert entries(vellox) == []
        assert wait_group_gone(run.proc.pid)
