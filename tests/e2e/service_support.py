"""Running `vellox --monitor` as a service manager would: no display of the user's, standard
error kept in a file (the journal), and its own TMPDIR and HOME for each instance."""
import os
import pathlib
import signal
import subprocess

from conftest import pdftotext, write_ini
from lists_support import wait_until


class Instance:
    """One `vellox --monitor CONFIG` process."""

    def __init__(self, run, ini, name="a", env=None):
        self.run = run
        self.dir = run.base / f"instance-{name}"
        self.tmp = self.dir / "tmp"
        self.home = self.dir / "home"
        for d in (self.tmp, self.home):
            d.mkdir(parents=True, exist_ok=True)
        self.stderr_path = self.dir / "stderr.txt"
        environment = dict(run.env)
        environment.pop("DISPLAY", None)
        environment.update(TMPDIR=str(self.tmp), HOME=str(self.home))
        environment.update(env or {})
        with open(self.stderr_path, "w") as err:
            self.proc = subprocess.Popen([str(run.binary), "--monitor", str(ini)], env=environment,
                                         cwd=str(run.work), stdin=subprocess.DEVNULL,
                                         stdout=subprocess.DEVNULL, stderr=err,
                                         start_new_session=True)

    @property
    def pid(self):
        return self.proc.pid

    def running(self):
        return self.proc.poll() is None

    def stderr(self):
        return self.stderr_path.read_text(errors="replace")

    def signal(self, number):
        self.proc.send_signal(number)

    def wait(self, timeout=30):
        """The exit status, once the process ended (None when it did not within timeout)."""
        try:
            return self.proc.wait(timeout)
        except subprocess.TimeoutExpired:
            return None

    def stop(self, timeout=30):
        """SIGTERM, then the exit status; whatever is left of the group is killed."""
        if self.running():
            self.signal(signal.SIGTERM)
        status = self.wait(timeout)
        try:
            os.killpg(self.proc.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        if status is None:
            status = self.proc.wait(10)
        return status


def monitor_ini(run, folder, name="office.ini", **keys):
    settings = dict(DirMonitor=str(folder), DirExt="*.html;*.txt", MovePrinted="0",
                    SelectedPrinter="Print to PDF", PdfOutputDir=str(run.work / "pdf"),
                    TimerInterval="100", MinFileAge="300", JobTimeout="30")
    settings.update(keys)
    (run.work / "pdf").mkdir(exist_ok=True)
    return write_ini(run.work / name, **settings)


def drop(folder, name, text, title=None):
    """Writes a document elsewhere and moves it in whole, as a well-behaved producer does."""
    staging = pathlib.Path(folder).parent / ".staging"
    staging.mkdir(exist_ok=True)
    path = staging / name
    body = f"<html><head><title>{title or name}</title></head><body><p>{text}</p></body></html>"
    path.write_text(body)
    os.rename(path, pathlib.Path(folder) / name)


def pdf_texts(folder):
    """name -> text of every PDF in folder."""
    return {p.name: pdftotext(p) for p in sorted(pathlib.Path(folder).glob("*.pdf"))}


def wait_pdfs(folder, count, timeout=60):
    # The PDF printer writes a hidden temporary file and renames it into place whole.
    wait_until(lambda: len(list(pathlib.Path(folder).glob("*.pdf"))) >= count, timeout=timeout)
    return list(pathlib.Path(folder).glob("*.pdf"))
