#!/usr/bin/env python3
"""How long a run takes when the print server fails: one single-file run of a small page per case,
to the virtual CUPS queue and to "Print to PDF", with the scheduler of scripts/print-env, with no
scheduler (a closed loopback port) and with one that accepts and never answers. Reports the
median wall time and exit status of each case, and for "Print to PDF" the time above the run with
a working scheduler (goal: 29 within 5 s; "Print to PDF" at most 0.5 s above).

    python3 bench/spooler-faults.py [--vellox build/vellox] [--runs 3]

A benchmark, not a test: it never fails on the figures.
"""
import argparse
import os
import shutil
import socket
import statistics
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from printenv import TOP, PrintEnv  # noqa: E402

PAGE = "<html><head><title>Spooler fault</title></head><body><p>One small page.</p></body></html>"


def closed_port():
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    port = s.getsockname()[1]
    s.close()
    return port


class SilentScheduler:
    def __init__(self):
        self.sock = socket.socket()
        self.sock.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self.sock.bind(("127.0.0.1", 0))
        self.sock.listen(16)
        self.port = self.sock.getsockname()[1]
        self.held = []
        threading.Thread(target=self._accept, daemon=True).start()

    def _accept(self):
        while True:
            try:
                self.held.append(self.sock.accept()[0])
            except OSError:
                return


def ini(path, **keys):
    with open(path, "wb") as f:
        f.write("".join(f"[{k}]\r\n{v}\r\n\r\n" for k, v in keys.items()).encode())
    return path


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--vellox", default=os.path.join(TOP, "build", "vellox"))
    ap.add_argument("--runs", type=int, default=3)
    args = ap.parse_args()
    work = tempfile.mkdtemp(prefix="vsf-", dir="/tmp")
    env_pe = PrintEnv(work)
    silent = SilentScheduler()
    try:
        prog = os.path.join(work, "prog")
        os.makedirs(prog)
        binary = os.path.join(prog, "vellox")
        shutil.copy2(args.vellox, binary)
        doc = os.path.join(work, "page.html")
        with open(doc, "w") as f:
            f.write(PAGE)
        out = os.path.join(work, "pdf")
        os.makedirs(out)
        queue = ini(os.path.join(work, "queue.ini"), SelectedPrinter="vellox-virtual", JobTimeout="30")
        pdf = ini(os.path.join(work, "pdf.ini"), SelectedPrinter="Print to PDF", PdfOutputDir=out,
                  JobTimeout="30")
        servers = [("working scheduler", env_pe.cups_server),
                   ("no scheduler", f"127.0.0.1:{closed_port()}"),
                   ("silent scheduler", f"127.0.0.1:{silent.port}")]
        base = dict(os.environ, HOME=os.path.join(work, "home"), TMPDIR=os.path.join(work, "tmp"),
                    NO_AT_BRIDGE="1", LANG="C.UTF-8")
        os.makedirs(base["HOME"])
        os.makedirs(base["TMPDIR"])
        results = {}
        for printer, config in (("queue", queue), ("Print to PDF", pdf)):
            for name, server in servers:
                times, statuses = [], set()
                for _ in range(args.runs):
                    start = time.monotonic()
                    done = subprocess.run([binary, doc, config], env=dict(base, CUPS_SERVER=server),
                                          cwd=work, capture_output=True, timeout=120)
                    times.append(time.monotonic() - start)
                    statuses.add(done.returncode)
                results[(printer, name)] = (statistics.median(times), sorted(statuses))
        print(f"{'printer':14} {'print server':18} {'median':>8}  status")
        for (printer, name), (median, statuses) in results.items():
            extra = ""
            if printer == "Print to PDF" and name != "working scheduler":
                extra = f"  (+{median - results[(printer, 'working scheduler')][0]:.2f} s)"
            print(f"{printer:14} {name:18} {median:7.2f}s  {','.join(map(str, statuses))}{extra}")
        print(f"load average at the end: {os.getloadavg()[0]:.1f} on {os.cpu_count()} cores")
    finally:
        silent.sock.close()
        env_pe.stop()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
