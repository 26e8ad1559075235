"""The user's resident engine (vellox --serve): a single-file run handed over to it ends exactly as
the same run standalone (status, standard output and error, error-log lines, the job the printer
received); a killed or hung engine leaves its callers to run their jobs themselves and never
makes a job print twice; another user's runs are refused. Each test has a runtime folder and an
engine of its own."""
import os
import pathlib
import re
import shutil
import signal
import socket
import struct
import subprocess
import tempfile
import threading
import time

import pytest

from conftest import SAMPLE, VIRTUAL, pdf_pages, pdftotext
from test_single_file import JOB_CASES



class Engine:
    """vellox --serve in its own session, with the run's environment and a runtime folder of the
    test's own (short, for the socket's path)."""

    def __init__(self, run):
        self.run = run
        self.runtime = pathlib.Path(tempfile.mkdtemp(prefix="vx-rt-"))
        run.env["XDG_RUNTIME_DIR"] = str(self.runtime)
        self.socket = self.runtime / "vellox" / "engine.sock"
        self.log = run.base / "engine.log"
        self.proc = None

    def start(self):
        with open(self.log, "ab") as log:
            self.proc = subprocess.Popen([str(self.run.binary), "--serve"], env=self.run.env, cwd=str(self.run.work),
                                         stdout=log, stderr=log, stdin=subprocess.DEVNULL, start_new_session=True)
        deadline = time.monotonic() + 20
        while "resident engine ready" not in self.text():
            assert self.proc.poll() is None, self.text()
            assert time.monotonic() < deadline, self.text()
            time.sleep(0.02)
        return self

    def text(self):
        return self.log.read_text(errors="replace") if self.log.exists() else ""

    def job_process(self, caller_pid, timeout=20):
        """The job process the engine handed the caller's job to (None until it did)."""
        pattern = re.compile(rf"job of process {caller_pid} handed to job process (\d+)")
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            found = pattern.search(self.text())
            if found:
                return int(found.group(1))
            time.sleep(0.02)
        return None

    def signal_all(self, signo):
        os.killpg(self.proc.pid, signo)

    def stop(self):
        if self.proc and self.proc.poll() is None:
            self.signal_all(signal.SIGCONT)
            self.proc.terminate()
            try:
                self.proc.wait(20)
            except subprocess.TimeoutExpired:
                self.signal_all(signal.SIGKILL)
                self.proc.wait(5)
        try:
            os.killpg(self.proc.pid, signal.SIGKILL)  # anything left of its job processes
        except (ProcessLookupError, AttributeError, TypeError):
            pass
        shutil.rmtree(self.runtime, ignore_errors=True)


@pytest.fixture
def engine(vellox):
    e = Engine(vellox)
    yield e.start()
    e.stop()


class Caller:
    def __init__(self, run, args):
        self.proc = subprocess.Popen([str(run.binary), *map(str, args)], env=run.env, cwd=str(run.work),
                                     stdout=subprocess.PIPE, stderr=subprocess.PIPE, stdin=subprocess.DEVNULL,
                                     text=True)
        self.pid = self.proc.pid

    def finish(self, timeout=90):
        out, err = self.proc.communicate(timeout=timeout)
        return self.proc.returncode, out, err


def log_entries(run, since):
    """The log's lines after the first `since`, without their date and time."""
    entries = []
    for line in run.log_lines()[since:]:
        code, _, rest = line.partition("  ")
        entries.append((code, rest.partition("  ")[2]))
    return entries


def comparable_stdout(text):
    # Job numbers and the numbers given to a second PDF of the same name differ between runs.
    return re.sub(r" \(\d+\)(\.pdf)$", r"\1", re.sub(r"-\d+$", "-N", text, flags=re.M), flags=re.M)


VARYING = re.compile(r"TIME|JOB_ID|JOB_URI|UUID")


def received(printenv, before, queue, count):
    jobs = printenv.wait_new_jobs(before, queue, count=count, timeout=10) if queue else []
    return [({k: v for k, v in job.attributes.items() if not VARYING.search(k)}, pdf_pages(job.pdf),
             job.text()) for job in jobs]


def outcome(run, printenv, args, queue, through=None):
    before = printenv.job_records(queue) if queue else set()
    since = len(run.log_lines())
    caller = Caller(run, args if through else ["--standalone", *args])
    status, out, err = caller.finish()
    if through:
        assert through.job_process(caller.pid, timeout=1), (through.text(), err)
    count = max(1, len(out.splitlines()))
    return dict(status=status, stdout=comparable_stdout(out), stderr=err, log=log_entries(run, since),
                jobs=received(printenv, before, queue, count))


def missing_file(run):
    return [run.work / "no-such-file.html", run.ini(SelectedPrinter=VIRTUAL)], None


def unknown_printer(run):
    return [SAMPLE, run.ini(SelectedPrinter="no-such-printer")], None


def relative_document_to_pdf(run):
    (run.work / "docs").mkdir()
    shutil.copy(SAMPLE, run.work / "docs" / "invoice.html")
    (run.work / "pdf").mkdir()
    # The document and the output folder are relative to the caller's working directory.
    return ["docs/invoice.html", run.ini(SelectedPrinter="Print to PDF", PdfOutputDir="pdf")], None


def text_file_quiet(run):
    text = run.work / "notes.txt"
    text.write_text("".join(f"Line {n} of a plain text file\n" for n in range(1, 90)))
    return ["--quiet", text, run.ini(SelectedPrinter=VIRTUAL)], VIRTUAL


def printer_from_option(run):
    return [SAMPLE, run.ini(SelectedPrinter="no-such-printer"), f"/P:{VIRTUAL}"], VIRTUAL


def silent_list(run):
    listing = run.work / "two.lis"
    listing.write_text(f"{SAMPLE}\n{run.work / 'gone.html'}\n{SAMPLE}\n")
    return [listing, run.ini(SelectedPrinter=VIRTUAL, TimerInterval="100")], VIRTUAL


OTHER_CASES = [pytest.param(f, id=f.__name__.replace("_", "-")) for f in
               (missing_file, unknown_printer, relative_document_to_pdf, text_file_quiet, printer_from_option,
                silent_list)]


def assert_same(run, printenv, engine, args, queue):
    via = outcome(run, printenv, args, queue, through=engine)
    alone = outcome(run, printenv, args, queue)
    assert via == alone
    return via


@pytest.mark.parametrize("keys, extra, expected", JOB_CASES)
def test_a_handed_over_job_prints_as_it_does_standalone(vellox, printenv, engine, keys, extra, expected):
    via = assert_same(vellox, printenv, engine, [SAMPLE, vellox.ini(**keys), *extra], VIRTUAL)
    assert via["status"] == 0 and len(via["jobs"]) == 1, via


@pytest.mark.parametrize("case", OTHER_CASES)
def test_a_handed_over_run_ends_as_it_does_standalone(vellox, printenv, engine, case):
    args, queue = case(vellox)
    via = assert_same(vellox, printenv, engine, args, queue)
    if case is relative_document_to_pdf:
        assert via["status"] == 0 and len(list((vellox.work / "pdf").glob("*.pdf"))) == 2, via
    if case is missing_file:
        assert via["status"] == 2 and via["log"], via
    if case is silent_list:
        assert len(via["jobs"]) == 2 and via["log"], via


def held_page(http_server, path):
    """A page whose first request waits until released; later requests are answered at once."""
    first = threading.Event()
    release = threading.Event()
    body = SAMPLE.read_bytes()

    def handler(h):
        if not first.is_set():
            first.set()
            release.wait(60)
        h._send(200, body)

    http_server.routes[path] = handler
    return first, release


@pytest.mark.parametrize("how", [signal.SIGKILL, signal.SIGSTOP], ids=["killed", "hung"])
def test_a_lost_engine_leaves_the_job_to_its_caller_once(vellox, printenv, engine, http_server, how):
    first, release = held_page(http_server, "/held.html")
    before = printenv.job_records(VIRTUAL)
    caller = Caller(vellox, [http_server.url("/held.html"), vellox.ini(SelectedPrinter=VIRTUAL)])
    job_process = engine.job_process(caller.pid)
    assert job_process and first.wait(20)
    engine.signal_all(how)
    status, out, err = caller.finish()
    assert status == 0, (out, err, vellox.log_lines())
    assert len(printenv.wait_new_jobs(before, VIRTUAL)) == 1
    if how == signal.SIGSTOP:
        # The engine wakes up, its page comes: the caller has gone, so the job is dropped.
        engine.signal_all(signal.SIGCONT)
        release.set()
        deadline = time.monotonic() + 20
        while os.path.exists(f"/proc/{job_process}") and time.monotonic() < deadline:
            time.sleep(0.05)
        assert not os.path.exists(f"/proc/{job_process}")
    release.set()
    assert len(printenv.job_records(VIRTUAL) - before) == 1


def fake_engine(runtime, after_go_ahead):
    """An engine that takes the caller's job, asks for the go-ahead and, once given, either
    closes the connection (a crash) or goes silent (a hang); returns the thread and what the
    caller sent."""
    folder = runtime / "vellox"
    folder.mkdir(mode=0o700)
    listener = socket.socket(socket.AF_UNIX)
    listener.bind(str(folder / "engine.sock"))
    listener.listen(1)
    seen = []

    def frame(kind, payload=b""):
        return struct.pack(">IB", 1 + len(payload), kind) + payload

    def serve():
        conn, _ = listener.accept()
        with conn:
            conn.settimeout(30)
            data = b""
            while len(data) < 4 or len(data) < 4 + struct.unpack(">I", data[:4])[0]:
                data += conn.recv(65536)
            seen.append(data[4])
            conn.sendall(frame(2) + frame(4))  # a heartbeat, the question
            seen.append(conn.recv(5)[4])
            if after_go_ahead == "silent":
                seen.append(conn.recv(100))  # nothing more until the caller gives up
        listener.close()

    thread = threading.Thread(target=serve, daemon=True)
    thread.start()
    return thread, seen


@pytest.mark.parametrize("after_go_ahead", ["closed", "silent"])
def test_an_engine_lost_after_the_go_ahead_is_never_printed_for_again(vellox, printenv, tmp_path, after_go_ahead):
    runtime = pathlib.Path(tempfile.mkdtemp(prefix="vx-rt-"))
    try:
        thread, seen = fake_engine(runtime, after_go_ahead)
        before = printenv.job_records(VIRTUAL)
        result = vellox(SAMPLE, vellox.ini(SelectedPrinter=VIRTUAL), env={"XDG_RUNTIME_DIR": str(runtime)},
                        timeout=30)
        thread.join(10)
        assert seen[:2] == [1, 5]  # the job, then the go-ahead
        assert result.status == 35, (result.stdout, result.stderr)
        assert "Handed-over Job Lost" in result.stderr
        assert log_entries(vellox, 0) == [("#35", f"Handed-over Job Lost: {SAMPLE}")]
        assert printenv.job_records(VIRTUAL) == before
    finally:
        shutil.rmtree(runtime, ignore_errors=True)


def test_a_caller_ended_by_a_signal_has_the_engine_cancel_its_job(vellox, printenv, engine, http_server):
    first, release = held_page(http_server, "/held.html")
    before = printenv.job_records(VIRTUAL)
    caller = Caller(vellox, [http_server.url("/held.html"), vellox.ini(SelectedPrinter=VIRTUAL)])
    job_process = engine.job_process(caller.pid)
    assert job_process and first.wait(20)
    caller.proc.send_signal(signal.SIGTERM)
    status, out, err = caller.finish()
    release.set()
    assert status == 128 + signal.SIGTERM, (out, err)
    assert "Interrupted" in err
    assert log_entries(vellox, 0)[-1] == ("#32", f"Interrupted: {http_server.url('/held.html')}")
    deadline = time.monotonic() + 20
    while os.path.exists(f"/proc/{job_process}") and time.monotonic() < deadline:
        time.sleep(0.05)
    assert not os.path.exists(f"/proc/{job_process}")
    assert printenv.job_records(VIRTUAL) == before


def test_an_engine_ended_by_sigterm_gives_its_job_back(vellox, printenv, engine, http_server):
    first, release = held_page(http_server, "/held.html")
    before = printenv.job_records(VIRTUAL)
    caller = Caller(vellox, [http_server.url("/held.html"), vellox.ini(SelectedPrinter=VIRTUAL)])
    assert engine.job_process(caller.pid) and first.wait(20)
    engine.proc.send_signal(signal.SIGTERM)  # the engine alone, not its job processes
    status, out, err = caller.finish()
    release.set()
    assert status == 0, (out, err, vellox.log_lines())
    assert len(printenv.wait_new_jobs(before, VIRTUAL)) == 1
    assert engine.proc.wait(20) == 0
    assert vellox.log_lines() == []


def test_engine_start_refusals_and_its_end(vellox, engine):
    second = subprocess.run([str(vellox.binary), "--serve"], env=vellox.env, capture_output=True, text=True, timeout=20)
    assert second.returncode == 34
    assert "runs already" in second.stderr
    no_runtime = dict(vellox.env)
    no_runtime.pop("XDG_RUNTIME_DIR")
    missing = subprocess.run([str(vellox.binary), "--serve"], env=no_runtime, capture_output=True, text=True,
                             timeout=20)
    assert missing.returncode == 34
    assert "XDG_RUNTIME_DIR" in missing.stderr
    assert oct(engine.socket.stat().st_mode & 0o777) == "0o600"
    assert oct(engine.socket.parent.stat().st_mode & 0o777) == "0o700"
    engine.proc.send_signal(signal.SIGTERM)
    assert engine.proc.wait(20) == 0
    assert not engine.socket.exists()


def test_another_version_or_a_standalone_run_is_not_handed_over(vellox, printenv, engine, tmp_path):
    ini = vellox.ini(SelectedPrinter=VIRTUAL)
    other = tmp_path / "other" / "vellox"
    other.parent.mkdir()
    shutil.copy2(vellox.binary, other)
    for args, binary in (([SAMPLE, ini], other), (["--standalone", SAMPLE, ini], vellox.binary)):
        proc = subprocess.Popen([str(binary), *map(str, args)], env=vellox.env, cwd=str(vellox.work),
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        out, err = proc.communicate(timeout=90)
        assert proc.returncode == 0, err
        assert engine.job_process(proc.pid, timeout=0.5) is None


@pytest.mark.skipif(os.geteuid() != 0, reason="needs root to connect as another user")
def test_another_users_connection_is_refused(vellox, engine):
    # Opened up on purpose, so that user nobody reaches the socket at all.
    os.chmod(engine.runtime, 0o755)
    os.chmod(engine.socket.parent, 0o711)
    os.chmod(engine.socket, 0o666)
    code = ("import socket,struct,sys\n"
            "s=socket.socket(socket.AF_UNIX); s.connect(sys.argv[1]); s.settimeout(10)\n"
            "s.sendall(struct.pack('>IB',5,1)+struct.pack('>I',1))\n"
            "try: print(repr(s.recv(100)))\n"
            "except ConnectionResetError: print(repr(b''))\n")
    probe = subprocess.run(["python3", "-c", code, str(engine.socket)], capture_output=True, text=True, timeout=30,
                           preexec_fn=lambda: (os.setgid(65534), os.setuid(65534)))
    assert probe.returncode == 0, probe.stderr
    assert probe.stdout.strip() == "b''"  # closed without a word
    assert "handed" not in engine.text()
