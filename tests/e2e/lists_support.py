"""Helpers for the file-list and directory-monitor end-to-end tests: small marked documents, list
files, the settings every list run shares (ticks of 100 ms so that a run takes about a second),
and for visible runs a private display on which the program's dialogs are answered with keys."""
import contextlib
import os
import pathlib
import shutil
import signal
import subprocess
import time

from conftest import VIRTUAL

# Papers as the configuration file names them.
A4 = " 210.00x 297.00 mm  A4"
A5 = " 148.00x 210.00 mm  A5"
LETTER = " 215.90x 279.40 mm  Letter"

# Every list run: silent, quick ticks, a bound well above what a run needs.
LIST_KEYS = dict(SelectedPrinter=VIRTUAL, VisiblePList="0", TimerInterval="100", JobTimeout="60")


def document(folder, name, marker):
    """An HTML document whose printed text contains `marker`; its title is the marker too."""
    path = pathlib.Path(folder) / name
    path.write_text(f"<html><head><title>{marker}</title></head>"
                    f"<body><h1>{marker}</h1><p>Printed from a file list.</p></body></html>",
                    encoding="utf-8")
    return path


def write_list(path, entries, newline="\r\n"):
    """A file printing list: one entry a line, UTF-8."""
    path = pathlib.Path(path)
    path.write_bytes("".join(f"{e}{newline}" for e in map(str, entries)).encode("utf-8"))
    return path


def page_size_pt(pdf):
    """(width, height) of the PDF's first page in points, rounded."""
    out = subprocess.run(["pdfinfo", str(pdf)], check=True, capture_output=True, text=True).stdout
    for line in out.splitlines():
        if line.startswith("Page size:"):
            parts = line.split()
            return round(float(parts[2])), round(float(parts[4]))
    return None


# --- Visible runs: a display of the test's own, and answering the program's dialogs ------------

@contextlib.contextmanager
def private_display():
    """A private Xvfb for a visible run; yields its DISPLAY value (":N")."""
    read, write = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-nolisten", "tcp",
                               "-screen", "0", "1280x1024x24"], pass_fds=(write,),
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write)
    number = b""
    deadline = time.monotonic() + 20
    while not number.endswith(b"\n") and time.monotonic() < deadline:
        chunk = os.read(read, 16)
        if not chunk:
            break
        number += chunk
    os.close(read)
    try:
        if not number.strip():
            raise RuntimeError("Xvfb did not start")
        yield ":" + number.decode().strip()
    finally:
        server.terminate()
        server.wait(10)


class Screen:
    """The program's windows on a private display, found by title and answered with keys as a user
    would (xdotool, through the X server's XTEST extension)."""

    def __init__(self, display):
        self.display = display
        self.env = dict(os.environ, DISPLAY=display)

    def _xdotool(self, *args, timeout=10):
        return subprocess.run(["xdotool", *args], env=self.env, capture_output=True, text=True,
                              timeout=timeout)

    def visible(self):
        """The program's mapped top-level windows: id -> title. A message box captioned "Message"
        has no title of its own (GTK shows that caption nowhere)."""
        out = self._xdotool("search", "--onlyvisible", "--class", "Vellox").stdout
        windows = {}
        for w in out.split():
            name = self._xdotool("getwindowname", w)
            if name.returncode == 0:
                windows[w] = name.stdout.rstrip("\n")
        return windows

    def windows(self, title):
        """Ids of the program's mapped windows whose title is exactly `title`."""
        return [w for w, name in self.visible().items() if name == title]

    def wait_window(self, title, timeout=30.0, besides=()):
        """The id of a window titled `title` that is not one of `besides`, once one is shown."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            found = [w for w in self.windows(title) if w not in besides]
            if found:
                return found[-1]
            time.sleep(0.05)
        return None

    def wait_gone(self, window, timeout=10.0):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if window not in self.visible():
                return True
            time.sleep(0.05)
        return False

    def focused(self):
        """The id of the window that has the keyboard focus."""
        return self._xdotool("getwindowfocus").stdout.strip()

    def press(self, window, *keys):
        """Gives the window the keyboard focus and types the keys into it."""
        self._xdotool("windowfocus", "--sync", window)
        for key in keys:
            self._xdotool("key", "--clearmodifiers", key)

    def answer(self, title, *keys, timeout=30.0, besides=()):
        """Waits for the dialog titled `title` (not one of the windows `besides`), types the keys
        and waits until it has closed. True when the dialog came and went."""
        window = self.wait_window(title, timeout, besides)
        if window is None:
            return False
        # The dialog takes keys once it is shown and has the focus.
        self._xdotool("windowfocus", "--sync", window)
        wait_until(lambda: self.focused() == window, timeout=5)
        self.press(window, *keys)
        return self.wait_gone(window)


def xdotool_available():
    return shutil.which("xdotool") is not None


class Background:
    """The program running in the background of a test, in a VelloxRun's environment."""

    def __init__(self, run, args, env):
        environment = dict(run.env)
        environment.update(env)
        self.proc = subprocess.Popen([str(run.binary), *map(str, args)], env=environment,
                                     cwd=str(run.work), stdin=subprocess.DEVNULL,
                                     stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                                     start_new_session=True)

    def running(self):
        return self.proc.poll() is None

    def end(self):
        """Ends the run (SIGTERM, then SIGKILL for the whole group) and returns its status."""
        if self.proc.poll() is None:
            self.proc.send_signal(signal.SIGTERM)
            try:
                self.proc.wait(10)
            except subprocess.TimeoutExpired:
                pass
        with contextlib.suppress(ProcessLookupError):
            os.killpg(self.proc.pid, signal.SIGKILL)
        self.proc.wait(10)
        self.stdout, self.stderr = self.proc.communicate()
        return self.proc.returncode


def wait_until(condition, timeout=30.0, step=0.05):
    deadline = time.monotonic() + timeout
    while True:
        if condition():
            return True
        if time.monotonic() > deadline:
            return False
        time.sleep(step)
