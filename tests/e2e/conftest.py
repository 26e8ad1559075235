"""Fixtures for running the real vellox binary against the private print environment.

Every test gets its own program directory (a copy of the binary, so that errorlog.txt and the
default vellox.ini are the test's own), a temporary HOME and TMPDIR, and the CUPS server of
scripts/print-env. The environment is the one ctest started (VELLOX_PRINTENV_DIR); run alone,
pytest starts one of its own for the session.
"""
import atexit
import contextlib
import http.server
import os
import pathlib
import shutil
import socketserver
import subprocess
import tempfile
import threading
import time

import pytest

SOURCE = pathlib.Path(os.environ.get("VELLOX_SOURCE_DIR") or pathlib.Path(__file__).resolve().parents[2])
BINARY = pathlib.Path(os.environ.get("VELLOX_BINARY") or SOURCE / "build" / "vellox")
SAMPLE = SOURCE / "tests" / "fixtures" / "sample" / "sample.html"

# A resident engine (vellox --serve) of the user who runs the tests never takes their jobs:
# every run started from here, whatever environment it is given, sees a runtime folder of this
# session's own, where no engine runs unless a test starts one.
_RUNTIME_DIR = tempfile.mkdtemp(prefix="vx-e2e-run-")
os.environ["XDG_RUNTIME_DIR"] = _RUNTIME_DIR
atexit.register(shutil.rmtree, _RUNTIME_DIR, True)

# The virtual printer queues of scripts/print-env.
VIRTUAL = "vellox-virtual"
SIMPLEX = "vellox-simplex"


def write_ini(path, **keys):
    """A configuration file in the program's format: "[Key]", the value, an empty line."""
    text = "".join(f"[{key}]\r\n{value}\r\n\r\n" for key, value in keys.items())
    pathlib.Path(path).write_bytes(text.encode("utf-8"))
    return pathlib.Path(path)


def read_env_file(path):
    values = {}
    for line in pathlib.Path(path).read_text(errors="replace").splitlines():
        name, sep, value = line.partition("=")
        if sep:
            values[name] = value
    return values


class PrintEnv:
    def __init__(self, directory):
        self.dir = pathlib.Path(directory)
        self.env = read_env_file(self.dir / "env")
        self.jobs = {VIRTUAL: pathlib.Path(self.env["VELLOX_PE_JOBS"]),
                     SIMPLEX: pathlib.Path(self.env["VELLOX_PE_JOBS_SIMPLEX"])}

    def job_records(self, queue=VIRTUAL):
        return {p.stem for p in self.jobs[queue].glob("*.env")}

    def queue_idle(self, queue=VIRTUAL):
        """True when the CUPS queue holds no job that is not finished yet."""
        out = subprocess.run(["lpstat", "-o", queue], env=dict(os.environ, CUPS_SERVER=self.env["CUPS_SERVER"]),
                             capture_output=True, text=True, timeout=10)
        return out.returncode == 0 and not out.stdout.strip()

    def wait_queue_idle(self, queue=VIRTUAL, timeout=30.0):
        deadline = time.monotonic() + timeout
        while not self.queue_idle(queue):
            if time.monotonic() > deadline:
                return False
            time.sleep(0.05)
        return True

    def wait_new_jobs(self, before, queue=VIRTUAL, count=1, timeout=30.0):
        """The attribute records of jobs the printer received after `before` (a job_records()
        snapshot), oldest first, once `count` of them are there or the timeout passed."""
        deadline = time.monotonic() + timeout
        while True:
            new = sorted(self.job_records(queue) - before, key=lambda n: int(n) if n.isdigit() else 0)
            if len(new) >= count or time.monotonic() > deadline:
                return [Job(self.jobs[queue], n) for n in new]
            time.sleep(0.05)


class Job:
    def __init__(self, folder, name):
        self.attributes = read_env_file(folder / f"{name}.env")
        self.pdf = folder / f"{name}.pdf"

    def __getitem__(self, key):
        return self.attributes.get(key, "")

    def text(self):
        return pdftotext(self.pdf)


def pdftotext(pdf):
    return subprocess.run(["pdftotext", "-layout", str(pdf), "-"], check=True,
                          capture_output=True, text=True).stdout


def pdf_pages(pdf):
    out = subprocess.run(["pdfinfo", str(pdf)], check=True, capture_output=True, text=True).stdout
    for line in out.splitlines():
        if line.startswith("Pages:"):
            return int(line.split()[1])
    return 0


@pytest.fixture(scope="session")
def printenv():
    directory = os.environ.get("VELLOX_PRINTENV_DIR")
    script = SOURCE / "scripts" / "print-env"
    started = False
    if not directory:
        directory = tempfile.mkdtemp(prefix="vpe-", dir="/tmp")
    if subprocess.run([str(script), "status", directory], capture_output=True).returncode != 0:
        subprocess.run([str(script), "start", directory], check=True, capture_output=True)
        started = True
    yield PrintEnv(directory)
    if started:
        subprocess.run([str(script), "stop", directory], capture_output=True)


class Result:
    def __init__(self, completed, run):
        self.status = completed.returncode
        self.stdout = completed.stdout
        self.stderr = completed.stderr
        self.run = run

    def log_lines(self):
        return self.run.log_lines()


class VelloxRun:
    """A program directory with its own copy of vellox, and the environment to start it in."""

    def __init__(self, base, printenv):
        self.base = pathlib.Path(base)
        self.program_dir = self.base / "prog"
        self.home = self.base / "home"
        self.tmp = self.base / "tmp"
        self.work = self.base / "work"
        for d in (self.program_dir, self.home, self.tmp, self.work):
            d.mkdir(parents=True, exist_ok=True)
        self.binary = self.program_dir / "vellox"
        shutil.copy2(BINARY, self.binary)
        self.printenv = printenv
        self.env = {k: v for k, v in os.environ.items() if k not in ("PRINTER", "LPDEST")}
        self.env.update(HOME=str(self.home), TMPDIR=str(self.tmp), NO_AT_BRIDGE="1",
                        CUPS_SERVER=printenv.env["CUPS_SERVER"], LANG="C.UTF-8")
        self.env.pop("XDG_STATE_HOME", None)

    @property
    def log_path(self):
        return self.program_dir / "errorlog.txt"

    def log_lines(self):
        if not self.log_path.exists():
            return []
        return [l for l in self.log_path.read_bytes().decode("utf-8", "replace").split("\r\n") if l]

    def ini(self, name="office.ini", **keys):
        return write_ini(self.work / name, **keys)

    def __call__(self, *args, env=None, unset=(), timeout=90, cwd=None):
        environment = dict(self.env)
        environment.update(env or {})
        for name in unset:
            environment.pop(name, None)
        completed = subprocess.run([str(self.binary), *map(str, args)], env=environment,
                                   cwd=str(cwd or self.work), capture_output=True, text=True,
                                   timeout=timeout, stdin=subprocess.DEVNULL)
        return Result(completed, self)


@pytest.fixture
def vellox(tmp_path, printenv):
    if not BINARY.exists():
        pytest.fail(f"the vellox binary is missing: {BINARY}")
    return VelloxRun(tmp_path, printenv)


class _Handler(http.server.BaseHTTPRequestHandler):
    routes = {}

    def do_GET(self):
        route = self.routes.get(self.path.split("?")[0])
        if route is None:
            body = b"<html><head><title>404 Not Found</title></head><body>Not Found</body></html>"
            self._send(404, body)
            return
        route(self)

    def _send(self, status, body, content_type="text/html; charset=utf-8", headers=None):
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        for name, value in (headers or {}).items():
            self.send_header(name, value)
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


class _Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True


class HttpServer:
    """A small web server on loopback: pages, a 404 page, a redirect loop and a page that never
    answers."""

    def __init__(self):
        handler = type("Handler", (_Handler,), {"routes": {}})
        self.routes = handler.routes
        self.server = _Server(("127.0.0.1", 0), handler)
        self.port = self.server.server_address[1]
        self.stop_slow = threading.Event()
        self.page("/page.html", "<html><head><title>Served page</title></head>"
                  "<body><p>Served over HTTP.</p></body></html>")
        self.routes["/loop"] = lambda h: h._send(302, b"", headers={"Location": "/loop"})
        self.routes["/slow"] = self._slow
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)
        self.thread.start()

    def _slow(self, handler):
        # Accepts and never answers (until the test ends).
        self.stop_slow.wait(120)

    def page(self, path, html, content_type="text/html; charset=utf-8"):
        body = html.encode("utf-8")
        self.routes[path] = lambda h: h._send(200, body, content_type)

    def url(self, path):
        return f"http://127.0.0.1:{self.port}{path}"

    def close(self):
        self.stop_slow.set()
        self.server.shutdown()
        self.server.server_close()


@pytest.fixture
def http_server():
    server = HttpServer()
    yield server
    server.close()


@contextlib.contextmanager
def no_cups_server(run):
    """Points the run at a scheduler socket where nobody listens."""
    saved = run.env["CUPS_SERVER"]
    run.env["CUPS_SERVER"] = str(run.base / "no-cups.sock")
    try:
        yield
    finally:
        run.env["CUPS_SERVER"] = saved
