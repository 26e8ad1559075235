"""Print servers that fail, told apart by cause: no scheduler and a scheduler that never answers
end a run with 29 ("Print Spooler Unreachable"), a scheduler that refuses the job with 24 and its
own words in the log line, an unknown printer on a working scheduler with 17. The built-in PDF
printer never asks a scheduler at all."""
import os
import pathlib
import shutil
import socket
import subprocess
import tempfile
import threading
import time

import pytest

from conftest import SAMPLE, VIRTUAL
from lists_support import LIST_KEYS, write_list
from test_failures import closed_port, logged


class SilentScheduler:
    """A loopback port that accepts connections and never answers; counts the connections."""

    def __init__(self):
        self.sock = socket.socket()
        self.sock.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self.sock.bind(("127.0.0.1", 0))
        self.sock.listen(16)
        self.port = self.sock.getsockname()[1]
        self.accepted = []
        self.thread = threading.Thread(target=self._accept, daemon=True)
        self.thread.start()

    def _accept(self):
        while True:
            try:
                conn, _ = self.sock.accept()
            except OSError:
                return
            self.accepted.append(conn)

    @property
    def server(self):
        return f"127.0.0.1:{self.port}"

    def close(self):
        self.sock.close()
        for conn in self.accepted:
            conn.close()


@pytest.fixture
def silent_scheduler():
    s = SilentScheduler()
    yield s
    s.close()


@pytest.fixture(scope="module")
def small_scheduler(printenv):
    """A scheduler of the test's own that takes no request over 4 KiB (a document of the sample's
    size gets "413 Request Entity Too Large" while it is sent), with one queue made from the
    virtual printer's description."""
    # A unix socket path must stay short: pytest's own folders can be too long.
    base = pathlib.Path(tempfile.mkdtemp(prefix="vsc-", dir="/tmp"))
    for d in ("etc/ppd", "state", "cache", "spool", "tmp", "log"):
        (base / d).mkdir(parents=True, exist_ok=True)
    group = "root" if os.getuid() == 0 else subprocess.run(["id", "-gn"], capture_output=True,
                                                            text=True).stdout.strip()
    sock = base / "cups.sock"
    (base / "etc/cupsd.conf").write_text(f"""LogLevel warn
Listen {sock}
Browsing Off
DefaultAuthType None
WebInterface No
MaxRequestSize 4k
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order allow,deny
    Allow all
  </Limit>
</Policy>
""")
    (base / "etc/cups-files.conf").write_text(f"""ServerRoot {base}/etc
StateDir {base}/state
CacheDir {base}/cache
RequestRoot {base}/spool
TempDir {base}/tmp
AccessLog {base}/log/access_log
ErrorLog {base}/log/error_log
PageLog {base}/log/page_log
ServerBin /usr/lib/cups
DataDir /usr/share/cups
SystemGroup {group}
""")
    shutil.copy(printenv.dir / "etc/ppd" / f"{VIRTUAL}.ppd", base / "etc/ppd/vellox-small.ppd")
    (base / "etc/printers.conf").write_text("""<DefaultPrinter vellox-small>
Info vellox-small
DeviceURI ipp://127.0.0.1:9/ipp/print
State Idle
Type 4
Accepting Yes
Shared No
</DefaultPrinter>
""")
    cupsd = subprocess.Popen(["cupsd", "-f", "-c", str(base / "etc/cupsd.conf"),
                              "-s", str(base / "etc/cups-files.conf")],
                             stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL, start_new_session=True)
    env = dict(os.environ, CUPS_SERVER=str(sock))
    deadline = time.monotonic() + 20
    while "is running" not in subprocess.run(["lpstat", "-r"], env=env, capture_output=True,
                                             text=True).stdout:
        assert cupsd.poll() is None, (base / "log/error_log").read_text(errors="replace")
        assert time.monotonic() < deadline, "the test's scheduler did not start"
        time.sleep(0.05)
    yield str(sock)
    cupsd.terminate()
    try:
        cupsd.wait(5)
    except subprocess.TimeoutExpired:
        cupsd.kill()
        cupsd.wait()
    shutil.rmtree(base, ignore_errors=True)


def test_no_scheduler_and_a_silent_one_are_unreachable(vellox, silent_scheduler):
    for server in (f"127.0.0.1:{closed_port()}", silent_scheduler.server):
        vellox.log_path.unlink(missing_ok=True)
        result = vellox(SAMPLE, vellox.ini(SelectedPrinter=VIRTUAL, JobTimeout="20"),
                        env={"CUPS_SERVER": server}, timeout=60)
        assert result.status == 29, (server, result.status, result.stderr, result.log_lines())
        # Neither "no such printer" (17) nor "no default printer" (18): one line, the cause.
        assert logged(result) == [(29, f"Print Spooler Unreachable: {VIRTUAL}")], server
    assert silent_scheduler.accepted, "the silent scheduler was asked"


def test_list_stops_at_an_unreachable_scheduler(vellox):
    listing = write_list(vellox.work / "two.lis", [SAMPLE, SAMPLE])
    result = vellox(listing, vellox.ini(**LIST_KEYS),
                    env={"CUPS_SERVER": f"127.0.0.1:{closed_port()}"}, timeout=60)
    assert result.status == 29, (result.status, result.log_lines())
    assert [c for c, _ in logged(result)] == [29]


def test_print_to_pdf_never_asks_the_scheduler(vellox, silent_scheduler):
    out = vellox.work / "pdf"
    out.mkdir()
    result = vellox(SAMPLE, vellox.ini(SelectedPrinter="Print to PDF", PdfOutputDir=out, JobTimeout="20"),
                    env={"CUPS_SERVER": silent_scheduler.server}, timeout=60)
    assert result.status == 0, (result.stderr, result.log_lines())
    assert [p.name for p in out.iterdir()] == ["sample.pdf"]
    assert result.log_lines() == []
    assert silent_scheduler.accepted == []


def test_refusals_are_24_with_the_schedulers_words(vellox, printenv, small_scheduler):
    # An HTTP status while the document is sent (a size limit) ...
    result = vellox(SAMPLE, vellox.ini(SelectedPrinter="vellox-small", JobTimeout="20"),
                    env={"CUPS_SERVER": small_scheduler}, timeout=60)
    assert result.status == 24, (result.status, result.stderr, result.log_lines())
    [(code, message)] = logged(result)
    assert message == f"Print Job Refused by Spooler: {SAMPLE} (vellox-small: Request Entity Too Large)"
    # ... and the job it had created is not left behind.
    jobs = subprocess.run(["lpstat", "-o", "vellox-small"], env=dict(os.environ, CUPS_SERVER=small_scheduler),
                          capture_output=True, text=True, timeout=10)
    assert jobs.stdout.strip() == ""

    # An IPP status (a queue that rejects jobs) carries the scheduler's status message.
    vellox.log_path.unlink()
    result = vellox(SAMPLE, vellox.ini(SelectedPrinter="vellox-rejecting", JobTimeout="20"), timeout=60)
    assert result.status == 24, (result.status, result.log_lines())
    [(code, message)] = logged(result)
    assert message.startswith(f"Print Job Refused by Spooler: {SAMPLE} (vellox-rejecting: "), message
    assert "not accepting jobs" in message
