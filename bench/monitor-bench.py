#!/usr/bin/env python3
"""Hot-folder benchmark: files per minute that `vellox --monitor` prints with 1, 2 and 4
instances sharing one folder, one-page invoices (bench/make_docs.py), to the built-in "Print to
PDF" printer and to the virtual CUPS printer of scripts/print-env (a private print server started
for the benchmark unless VELLOX_PRINTENV_DIR names a running one).

The instances are started first and given time to get ready; then all the files are renamed into
the folder at once, and the clock runs from that moment to the arrival of the last job (the PDF
file written, or the virtual printer's job record). Each instance has its own TMPDIR and HOME and
no display (each starts its private Xvfb), as the service does. TimerInterval 100, MinFileAge 300.

Every printed job's PDF is read back (pdftotext) for its invoice number, so each row also says
how many files were lost and how many printed twice (both must be 0). It also measures how long a
SIGTERM takes to end an instance with a job in flight.

    bench/monitor-bench.py [--vellox build/vellox] [--files 300] [--instances 1,2,3,4]
                           [--printers pdf,cups]

Needs Xvfb and poppler-utils.

Not a test: it prints figures and never fails on slow ones.
"""
import argparse
import glob
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
TOP = os.path.dirname(HERE)
sys.path.insert(0, HERE)
import make_docs  # noqa: E402
from printenv import PrintEnv  # noqa: E402


def number_of(pdf):
    """The invoice number a printed PDF shows, or None."""
    text = subprocess.run(["pdftotext", pdf, "-"], capture_output=True, text=True).stdout
    found = re.search(r"Invoice 2026-(\d{4})", text)
    return found.group(1) if found else None


def write_ini(path, **keys):
    with open(path, "wb") as f:
        f.write("".join(f"[{k}]\r\n{v}\r\n\r\n" for k, v in keys.items()).encode())


class Bench:
    def __init__(self, vellox):
        self.vellox = os.path.abspath(vellox)
        self.work = tempfile.mkdtemp(prefix="vellox-monitor-bench-")
        self.env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "PRINTER", "LPDEST")}
        self.env.update(NO_AT_BRIDGE="1", LANG="C.UTF-8")
        self.printenv = PrintEnv(self.work)
        self.env["CUPS_SERVER"] = self.printenv.cups_server
        self.jobs_dir = self.printenv.jobs_dir

    def close(self):
        self.printenv.stop()
        shutil.rmtree(self.work, ignore_errors=True)

    def start(self, run, ini, count):
        procs = []
        for n in range(count):
            d = os.path.join(run, f"instance{n}")
            os.makedirs(os.path.join(d, "tmp"))
            os.makedirs(os.path.join(d, "home"))
            env = dict(self.env, TMPDIR=os.path.join(d, "tmp"), HOME=os.path.join(d, "home"))
            shutil.copy(self.vellox, os.path.join(d, "vellox"))  # an error log of its own
            procs.append(subprocess.Popen([os.path.join(d, "vellox"), "--monitor", ini], env=env,
                                          cwd=d, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                          stderr=subprocess.DEVNULL, start_new_session=True))
        return procs

    def stop(self, procs):
        for p in procs:
            p.send_signal(signal.SIGTERM)
        for p in procs:
            try:
                p.wait(30)
            except subprocess.TimeoutExpired:
                os.killpg(p.pid, signal.SIGKILL)
                p.wait()

    def run(self, printer, instances, files):
        run = tempfile.mkdtemp(prefix=f"{printer}-{instances}-", dir=self.work)
        hot, staging, pdf = (os.path.join(run, n) for n in ("in", "staging", "pdf"))
        for d in (hot, staging, pdf):
            os.makedirs(d)
        ini = os.path.join(run, "bench.ini")
        write_ini(ini, DirMonitor=hot, DirExt="*.html", MovePrinted="0", TimerInterval="100",
                  MinFileAge="300", JobTimeout="60", PdfOutputDir=pdf,
                  SelectedPrinter="Print to PDF" if printer == "pdf" else "vellox-virtual")
        body = make_docs.invoice()
        for n in range(files):
            with open(os.path.join(staging, f"invoice{n:04d}.html"), "w") as f:
                f.write(body.replace("Invoice 2026-0042", f"Invoice 2026-{n:04d}"))
        jobs_before = set(os.listdir(self.jobs_dir))
        procs = self.start(run, ini, instances)
        time.sleep(3.0)  # every instance up, its engine started
        start = time.monotonic()
        for name in sorted(os.listdir(staging)):
            os.rename(os.path.join(staging, name), os.path.join(hot, name))

        def outputs():
            if printer == "pdf":
                return glob.glob(os.path.join(pdf, "*.pdf"))
            return [os.path.join(self.jobs_dir, n[:-4] + ".pdf")
                    for n in set(os.listdir(self.jobs_dir)) - jobs_before if n.endswith(".env")]

        deadline = start + 30 + files * 3
        while len(outputs()) < files and time.monotonic() < deadline:
            time.sleep(0.05)
        elapsed = time.monotonic() - start
        printed = len(outputs())
        self.stop(procs)  # a file printed twice would be there by now
        numbers = [number_of(path) for path in outputs()]
        distinct = set(numbers) - {None}
        return dict(printed=printed, elapsed=elapsed, lost=files - len(distinct),
                    twice=len(numbers) - len(distinct))

    def stop_time(self):
        """Seconds from SIGTERM to the end of an instance whose job waits for a slow resource."""
        run = tempfile.mkdtemp(prefix="stop-", dir=self.work)
        hot = os.path.join(run, "in")
        os.makedirs(hot)
        ini = os.path.join(run, "stop.ini")
        write_ini(ini, DirMonitor=hot, DirExt="*.html", MovePrinted="0", TimerInterval="100",
                  MinFileAge="300", JobTimeout="60", SelectedPrinter="Print to PDF",
                  PdfOutputDir=run, LocalFileAccess="any")
        import socket
        server = socket.socket()
        server.bind(("127.0.0.1", 0))
        server.listen(4)  # accepts and never answers
        port = server.getsockname()[1]
        with open(os.path.join(hot, "waits.html"), "w") as f:
            f.write(f'<img src="http://127.0.0.1:{port}/never">')
        procs = self.start(run, ini, 1)
        claim = os.path.join(hot, ".vellox-claims", "waits.html")
        deadline = time.monotonic() + 30
        while not os.path.exists(claim) and time.monotonic() < deadline:
            time.sleep(0.02)
        start = time.monotonic()
        procs[0].send_signal(signal.SIGTERM)
        procs[0].wait(60)
        elapsed = time.monotonic() - start
        server.close()
        return elapsed


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--vellox", default=os.path.join(TOP, "build", "vellox"))
    parser.add_argument("--files", type=int, default=300)
    parser.add_argument("--instances", default="1,2,3,4")
    parser.add_argument("--printers", default="pdf,cups")
    args = parser.parse_args()
    bench = Bench(args.vellox)
    try:
        print(f"{args.files} one-page invoices, TimerInterval 100, MinFileAge 300, {os.cpu_count()} cores")
        print("| printer | instances | printed | lost | printed twice | seconds | files per minute |")
        print("|---|---|---|---|---|---|---|")
        for printer in args.printers.split(","):
            for count in map(int, args.instances.split(",")):
                r = bench.run(printer, count, args.files)
                label = "Print to PDF" if printer == "pdf" else "virtual CUPS printer"
                print(f"| {label} | {count} | {r['printed']} | {r['lost']} | {r['twice']} | "
                      f"{r['elapsed']:.1f} | {r['printed'] / r['elapsed'] * 60:.0f} |", flush=True)
        print(f"SIGTERM with a job in flight to exit: {bench.stop_time():.2f} s")
    finally:
        bench.close()


if __name__ == "__main__":
    main()
