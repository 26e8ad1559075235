"""Directory monitoring, end to end: the real program with its frame shown on a private display,
the start question answered Yes with the keyboard as a user would, files dropped into the
monitored directories printed on the virtual printer one per look and deleted or moved after their
job, and the run stopped by removing the monitored directory ("The specified directory does not
exist.")."""
import contextlib
import shutil
import threading
import time

import pytest

from conftest import VIRTUAL
from lists_support import (Background, Screen, document, private_display, wait_until,
                           xdotool_available)

pytestmark = pytest.mark.skipif(not xdotool_available(), reason="xdotool is not installed")

QUESTION = "Directory Monitoring mode"
PROGRESS = "Printing Files in Directory"
FRAME = "Vellox"


class Monitor:
    """A monitoring run: directories, settings, the program and its screen."""

    def __init__(self, vellox, printenv, display, dirs=1, move=False, interval="100"):
        self.vellox = vellox
        self.printenv = printenv
        self.screen = Screen(display)
        self.display = display
        self.dirs = [vellox.work / f"in{n}" for n in range(1, dirs + 1)]
        self.moved = vellox.work / "moved"
        for d in [*self.dirs, self.moved]:
            d.mkdir()
        keys = dict(SelectedPrinter=VIRTUAL, PrintIncoming="1", DirExt="*.html;*.txt",
                    MovePrinted="1" if move else "0", DirMove=str(self.moved),
                    TimerInterval=interval, MinFileAge="300", JobTimeout="60")
        for n, d in enumerate(self.dirs, start=1):
            keys["DirMonitor" if n == 1 else f"DirMonitor{n}"] = str(d)
        self.ini = vellox.ini(**keys)
        self.before = printenv.job_records(VIRTUAL)
        self.run = None
        self.printed = 0
        self.interval = int(interval) / 1000.0

    def start(self):
        # No arguments: the configuration file is the default one beside the program.
        shutil.copy(self.ini, self.vellox.program_dir / "vellox.ini")
        self.run = Background(self.vellox, [], dict(DISPLAY=self.display))

    def jobs(self, count, timeout=30.0):
        """The jobs printed in this run, once `count` of them are there (or the timeout passed)."""
        jobs = self.printenv.wait_new_jobs(self.before, VIRTUAL, count=count, timeout=timeout)
        self.printed = max(self.printed, len(jobs))
        return jobs

    def seen_again(self, folder):
        """Drops a last document into `folder` and waits for its job: the monitor takes one file
        per look, in order, and the queue passes jobs on in order, so every look that could have
        printed anything else has happened, and its job arrived, by then. Returns the jobs printed
        so far, the last one that document's."""
        document(folder, "zz-last.html", "Last look")
        arrived = lambda: any("Last look" in j.text() for j in self.jobs(0, timeout=0))
        assert wait_until(arrived, timeout=30, step=0.2), "the last document was not printed"
        jobs = self.jobs(0, timeout=0)
        assert "Last look" in jobs[-1].text(), [j.text()[:40] for j in jobs]
        assert wait_until(lambda: not (folder / "zz-last.html").exists())
        return jobs

    def stop(self):
        """Removes the monitored directories: the next look shows "The specified directory does
        not exist." in a message box, answered with Return; monitoring then stops (its progress
        window goes) and the frame stays. Returns what failed to happen, if anything."""
        shown = set(self.screen.visible())
        for d in self.dirs:
            shutil.rmtree(d, ignore_errors=True)
        if not self.screen.answer("", "Return", timeout=15, besides=shown):
            return "no message box for the missing directory"
        if not wait_until(lambda: not self.screen.windows(PROGRESS), timeout=10):
            return "the progress window stayed"
        if not self.run.running() or \
                not any(n.startswith(FRAME) for n in self.screen.visible().values()):
            return "the frame did not stay open"
        # Monitoring does not start again: a directory that comes back is not looked at. Nothing
        # happens that could be waited for, so the check gives the program several of its looks.
        self.dirs[0].mkdir()
        document(self.dirs[0], "late.html", "Late arrival")
        if len(self.jobs(self.printed + 1, timeout=max(1.0, 4 * self.interval))) > self.printed:
            return "printed after monitoring stopped"
        self.run.end()
        return None


@pytest.fixture
def monitor(vellox, printenv):
    """Makes monitoring runs, each on a private display; ends what is still running."""
    runs = []
    with contextlib.ExitStack() as stack:
        def make(**kwargs):
            m = Monitor(vellox, printenv, stack.enter_context(private_display()), **kwargs)
            runs.append(m)
            return m

        yield make
        for m in runs:
            if m.run:
                m.run.end()


def start_and_agree(m):
    m.start()
    assert m.screen.answer(QUESTION, "alt+y"), \
        f"no monitoring question answered; running={m.run.running()}"
    assert m.run.running()


@pytest.mark.parametrize("move", [False, True], ids=["delete", "move"])
def test_matching_files_print_in_order_and_leave_after_their_job(monitor, move):
    m = monitor(move=move)
    inbox = m.dirs[0]
    document(inbox, "a.html", "Alpha")
    (inbox / "b.TXT").write_text("Bravo in plain text\n")
    (inbox / "c.pdf").write_bytes(b"%PDF-1.4 not for printing\n")
    (m.moved / "b.txt").write_text("an older file of that name\n")
    start_and_agree(m)

    jobs = m.jobs(2)
    assert [("Alpha" in j.text(), "Bravo" in j.text()) for j in jobs] == [(True, False), (False, True)]
    assert wait_until(lambda: not (inbox / "a.html").exists() and not (inbox / "b.TXT").exists())
    assert len(m.seen_again(inbox)) == 3  # nothing else qualifies
    assert (inbox / "c.pdf").exists()
    if move:
        assert "Alpha" in (m.moved / "a.html").read_text()
        assert (m.moved / "b.txt").read_text() == "Bravo in plain text\n"
        assert not (m.moved / "b.TXT").exists()
    else:
        assert not (m.moved / "a.html").exists()
        assert (m.moved / "b.txt").read_text() == "an older file of that name\n"

    assert m.stop() is None
    assert m.vellox.log_lines() == []


def test_two_directories_alternate(monitor):
    m = monitor(dirs=2)
    for d, name in zip(m.dirs, ("First", "Second")):
        document(d, "1.html", f"{name} A")
        document(d, "2.html", f"{name} B")
    start_and_agree(m)

    jobs = m.jobs(4)
    order = [next((t for t in ("First A", "First B", "Second A", "Second B") if t in j.text()), "?")
             for j in jobs]
    assert order == ["First A", "Second A", "First B", "Second B"]
    assert m.stop() is None


def test_file_written_over_several_ticks_is_printed_once_and_whole(monitor):
    m = monitor(interval="300")
    start_and_agree(m)
    assert wait_until(lambda: m.screen.windows(PROGRESS)), "monitoring did not start"
    path = m.dirs[0] / "slow.html"

    def produce():
        with open(path, "w") as out:
            out.write("<html><head><title>Slow</title></head><body>\n")
            out.flush()
            for n in range(1, 51):
                out.write(f"<p>Line {n} of a slowly written document</p>\n")
                out.flush()
                time.sleep(0.04)
            out.write("<p>The end of the slow document</p></body></html>\n")

    producer = threading.Thread(target=produce)
    producer.start()
    producer.join()
    assert wait_until(lambda: not path.exists())
    jobs = m.seen_again(m.dirs[0])
    assert len(jobs) == 2, "printed once"
    text = jobs[0].text()
    for part in ("Line 1 of a slowly", "Line 50 of a slowly", "The end of the slow document"):
        assert part in text, text
    assert m.stop() is None
