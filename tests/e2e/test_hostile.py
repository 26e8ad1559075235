"""Hostile documents in silent runs with JobTimeout 5: each run ends by itself with its code
within a generous bound, shows nothing, and leaves no engine process and no core file."""
import re
import time

import pytest

from lists_support import Background
from run_support import hanging_route, private_folders, wait_group_gone

LINE = re.compile(r"^#(\d+)  \d\d/\d\d/\d\d-\d\d:\d\d:\d\d  (.*)$")
BOUND = 20.0  # seconds; the times themselves belong in a benchmark

PAGES = {
    # The page asks to be printed itself: no dialog, the one job the run makes anyway.
    "window-print": ("<html><head><title>Asks</title></head><body onload='window.print()'>"
                     "<p>Prints itself</p></body></html>", 0, 1),
    # Busy for ever once loaded: the print never finishes.
    "busy-loop": ("<html><head><title>Busy</title><script>window.addEventListener('load', () =>"
                  " setTimeout(() => { for (;;) {} }, 0));</script></head><body><p>Busy</p></body></html>",
                  26, 0),
    # Alert after alert while loading.
    "alert-loop": ("<html><head><title>Alerts</title></head><body><script>for (;;) alert('x');"
                   "</script></body></html>", 26, 0),
    # Asks to be printed, then goes on to another document at once.
    "navigates-away": ("<html><head><title>Leaves</title><script>window.addEventListener('load', () =>"
                       " { window.print(); location.href = 'other.html'; });</script></head>"
                       "<body><p>Leaving</p></body></html>", 0, 1),
}


def entries(run):
    return [(int(m.group(1)), m.group(2)) for m in map(LINE.match, run.log_lines()) if m]


@pytest.mark.parametrize("case", [*PAGES, "never-ending-load"])
def test_hostile_document_ends_with_its_code(vellox, http_server, case):
    out = vellox.work / "out"
    out.mkdir()
    if case == "never-ending-load":
        hanging_route(http_server, "/never.html")
        target, code, pdfs = http_server.url("/never.html"), 26, 0
    else:
        html, code, pdfs = PAGES[case]
        http_server.page(f"/{case}.html", html)
        http_server.page("/other.html", "<html><head><title>Other</title></head><body><p>Other</p></body></html>")
        target = http_server.url(f"/{case}.html")
    ini = vellox.ini(SelectedPrinter="Print to PDF", PdfOutputDir=str(out), JobTimeout="5",
                     TimerInterval="100")
    start = time.monotonic()
    run = Background(vellox, [target, ini], dict(DISPLAY="", WAYLAND_DISPLAY=""))
    try:
        run.proc.wait(BOUND)
    except Exception:
        pass
    took = time.monotonic() - start
    try:
        assert run.proc.poll() is not None, f"still running after {BOUND} s"
        assert run.proc.returncode == code, (run.proc.returncode, entries(vellox))
        logged = entries(vellox)
        if code:
            assert [c for c, _ in logged] == [code], logged
        else:
            assert logged == [], logged
        assert len(list(out.glob("*.pdf"))) == pdfs
        assert wait_group_gone(run.proc.pid, timeout=max(1.0, BOUND - took)), "engine processes outlived the run"
        assert private_folders(vellox.tmp) == []
        assert not [p.name for p in vellox.work.iterdir() if p.name.startswith("core")]
    finally:
        run.end()
