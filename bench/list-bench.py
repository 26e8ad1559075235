#!/usr/bin/env python3
"""File-list benchmark: a list of 20 and of 200 one-page invoices (an HTML invoice with a table,
each entry its own file), printed by Vellox in one silent run, against Chromium and wkhtmltopdf
printing the same documents.

- Vellox prints the list to its built-in "Print to PDF" printer and to the virtual CUPS printer of
  scripts/print-env (a private print server started for the benchmark unless
  VELLOX_PRINTENV_DIR names a running one), once with the default TimerInterval (2000 ms) and
  once with 100 ms.
- Chromium: one headless browser, one tab per document, each printed through DevTools'
  Page.printToPDF (bench/list-bench.mjs, run by node with its built-in WebSocket).
- wkhtmltopdf: one process converting all the documents (one line of arguments each on its
  standard input: this build converts one document per conversion).
  It runs with its default 200 ms script delay and with --javascript-delay 0.
- Vellox with ParallelJobs 1, 4 and 8 (--parallel) at 100 ms to "Print to PDF", when the build
  has that setting.

For each run: the wall time (from the start of the process to its end, the browser's start
included), the peak memory of the whole process tree (PSS), the cost per entry (wall time /
entries) and, for Vellox, the gaps between the arrivals of consecutive jobs (PDF files written
by "Print to PDF", job records of the virtual printer): the largest gap is what one entry cost at
most.

    bench/list-bench.py [--vellox build/vellox] [--sizes 20,200] [--intervals 2000,100]
                        [--parallel 1,4,8] [--rounds 1]

Needs chromium, node (20 or later), wkhtmltopdf, Xvfb and poppler-utils. Not a test: it prints
figures and never fails on slow ones.
"""
import argparse
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
TOP = os.path.dirname(HERE)
sys.path.insert(0, HERE)
import make_docs  # noqa: E402  the invoice of the single-document benchmark
from printenv import PrintEnv  # noqa: E402
from print_bench import measure, tree_memory  # noqa: E402  whole-tree memory of a run


def ini_text(keys):
    return "".join(f"[{k}]\r\n{v}\r\n\r\n" for k, v in keys.items())


def arrival_gaps(folder, suffix):
    """Seconds between the arrivals (modification times) of consecutive files ending in suffix."""
    times = sorted(os.stat(os.path.join(folder, n)).st_mtime
                   for n in os.listdir(folder) if n.endswith(suffix))
    return times, [b - a for a, b in zip(times, times[1:])]


class Bench:
    def __init__(self, args):
        self.args = args
        self.work = tempfile.mkdtemp(prefix="vellox-list-bench-")
        os.chmod(self.work, 0o755)
        self.docs = os.path.join(self.work, "docs")
        os.makedirs(self.docs)
        self.invoice = make_docs.invoice()
        self.env = dict(os.environ, HOME=os.path.join(self.work, "home"), NO_AT_BRIDGE="1",
                        LANG="C.UTF-8")
        os.makedirs(self.env["HOME"])
        self.env.pop("PRINTER", None)
        self.env.pop("LPDEST", None)
        self.xvfb = None
        self.printenv = None
        self.rows = []
        # ParallelJobs rows, when the build knows the setting.
        with open(args.vellox, "rb") as f:
            knows = b"ParallelJobs" in f.read()
        self.parallel = [int(n) for n in args.parallel.split(",")] if knows and args.parallel else []

    # --- set-up ------------------------------------------------------------------------------

    def start(self):
        if not os.environ.get("DISPLAY"):
            read, write = os.pipe()
            self.xvfb = subprocess.Popen(
                ["Xvfb", "-displayfd", str(write), "-nolisten", "tcp", "-screen", "0", "1280x1024x24"],
                pass_fds=(write,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            os.close(write)
            number = b""
            while not number.endswith(b"\n"):
                chunk = os.read(read, 16)
                if not chunk:
                    break
                number += chunk
            os.close(read)
            self.env["DISPLAY"] = ":" + number.decode().strip()
        self.printenv = PrintEnv(self.work)
        self.env["CUPS_SERVER"] = self.printenv.cups_server
        self.jobs_dir = self.printenv.jobs_dir

    def stop(self):
        if self.printenv:
            self.printenv.stop()
        if self.xvfb:
            self.xvfb.terminate()
            self.xvfb.wait()
        shutil.rmtree(self.work, ignore_errors=True)

    def documents(self, count):
        paths = []
        for n in range(1, count + 1):
            path = os.path.join(self.docs, f"invoice-{n:03d}.html")
            if not os.path.exists(path):
                with open(path, "w", encoding="utf-8") as f:
                    f.write(self.invoice)
            paths.append(path)
        return paths

    # --- the tools -----------------------------------------------------------------------------

    def vellox(self, docs, printer, interval, parallel=None):
        run = tempfile.mkdtemp(dir=self.work)
        prog = os.path.join(run, "prog")
        out = os.path.join(run, "out")
        os.makedirs(prog)
        os.makedirs(out)
        binary = os.path.join(prog, "vellox")
        shutil.copy2(self.args.vellox, binary)
        listing = os.path.join(run, "invoices.lis")
        with open(listing, "w", newline="") as f:
            f.write("".join(d + "\r\n" for d in docs))
        keys = dict(SelectedPrinter=printer, VisiblePList="0", PdfOutputDir=out,
                    PaperSize=" 210.00x 297.00 mm  A4", LeftMargin="10", RightMargin="10",
                    TopMargin="10", BottomMargin="10", Margins_in_mm="1", JobTimeout="120")
        if interval is not None:
            keys["TimerInterval"] = str(interval)
        if parallel is not None:
            keys["ParallelJobs"] = str(parallel)
        ini = os.path.join(run, "bench.ini")
        with open(ini, "w", newline="") as f:
            f.write(ini_text(keys))
        before = set(os.listdir(self.jobs_dir))
        start = time.monotonic()
        started_at = time.time()
        wall, _, _, pss, rc = measure([binary, listing, ini], self.env, timeout=3600, cwd=run)
        if printer == "Print to PDF":
            times, gaps = arrival_gaps(out, ".pdf")
        else:
            # The virtual printer records each job's attributes last: wait for the stragglers.
            deadline = time.monotonic() + 30
            while time.monotonic() < deadline:
                new = [n for n in os.listdir(self.jobs_dir) if n.endswith(".env") and n not in before]
                if len(new) >= len(docs):
                    break
                time.sleep(0.1)
            folder = os.path.join(run, "recorded")
            os.makedirs(folder)
            for n in os.listdir(self.jobs_dir):
                if n.endswith(".env") and n not in before:
                    shutil.copy2(os.path.join(self.jobs_dir, n), folder)
            times, gaps = arrival_gaps(folder, ".env")
            for n in set(os.listdir(self.jobs_dir)) - before:
                os.remove(os.path.join(self.jobs_dir, n))
        log = os.path.join(prog, "errorlog.txt")
        failures = open(log, encoding="utf-8", errors="replace").read().count("\n") if os.path.exists(log) else 0
        first = times[0] - started_at if times else float("nan")
        shutil.rmtree(run, ignore_errors=True)
        return dict(wall=wall, rc=rc, jobs=len(times), gaps=gaps, first=first, failures=failures, pss=pss)

    def chromium(self, docs):
        chromium = shutil.which("chromium") or shutil.which("chromium-browser")
        node = shutil.which("node")
        if not chromium or not node:
            return None
        run = tempfile.mkdtemp(dir=self.work)
        profile = os.path.join(run, "profile")
        out = os.path.join(run, "out")
        os.makedirs(profile)
        os.makedirs(out)
        cmd = [chromium, "--headless", "--disable-gpu", "--no-first-run",
               "--disable-background-networking", "--disable-component-update", "--disable-sync",
               f"--user-data-dir={profile}", "--remote-debugging-port=0", "about:blank"]
        if os.geteuid() == 0:
            cmd.insert(1, "--no-sandbox")
        flags = ["--experimental-websocket", "--no-warnings"]
        if subprocess.run([node, *flags, "-e", ""], capture_output=True).returncode != 0:
            flags = []  # a node that has WebSocket without the flag, or the "ws" package
        start = time.monotonic()
        browser = subprocess.Popen(cmd, env=self.env, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.PIPE, text=True, start_new_session=True)
        url = None
        for line in browser.stderr:
            m = re.search(r"DevTools listening on (ws://\S+)", line)
            if m:
                url = m.group(1)
                break
        if not url:
            browser.kill()
            return None
        # Keep reading the browser's chatter so that it never blocks on a full pipe.
        drain = subprocess.Popen(["cat"], stdin=browser.stderr, stdout=subprocess.DEVNULL)
        driver = subprocess.Popen([node, *flags, os.path.join(HERE, "list-bench.mjs"), url, out, *docs],
                                  stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        # The browser's whole tree, sampled while the driver prints.
        pss = 0
        reader = threading.Thread(target=lambda: setattr(driver, "output", driver.stdout.read()))
        reader.start()
        while driver.poll() is None:
            pss = max(pss, tree_memory(browser.pid)[1])
            time.sleep(0.02)
        reader.join()
        printed = subprocess.CompletedProcess(driver.args, driver.returncode, driver.output)
        wall = time.monotonic() - start
        os.killpg(browser.pid, 9)
        browser.wait()
        drain.wait()
        costs = [float(l.split()[1]) / 1000 for l in printed.stdout.splitlines() if len(l.split()) == 2]
        pdfs = len([n for n in os.listdir(out) if n.endswith(".pdf")])
        shutil.rmtree(run, ignore_errors=True)
        return dict(wall=wall, rc=printed.returncode, jobs=pdfs, gaps=costs, first=float("nan"), failures=0,
                    pss=pss)

    def wkhtmltopdf(self, docs, delay=None):
        """This build (Qt unpatched) takes one document per conversion: every conversion is one
        line of arguments on standard input, all in one process. delay: its --javascript-delay
        (ms; its default is 200)."""
        tool = shutil.which("wkhtmltopdf")
        if not tool:
            return None
        out = tempfile.mkdtemp(dir=self.work)
        lines = "".join(f"{d} {os.path.join(out, f'{n:03d}.pdf')}\n" for n, d in enumerate(docs, 1))
        extra = ["--javascript-delay", str(delay)] if delay is not None else []
        listing = os.path.join(out, "args")
        with open(listing, "w") as f:
            f.write(lines)
        wall, _, _, pss, rc = measure(["sh", "-c", 'exec "$0" "$@" < "$ARGS"', tool, "-q", "-s", "A4", "-T", "10",
                                       "-B", "10", "-L", "10", "-R", "10"] + extra + ["--read-args-from-stdin"],
                                      dict(self.env, ARGS=listing), timeout=3600)
        times, gaps = arrival_gaps(out, ".pdf")
        shutil.rmtree(out, ignore_errors=True)
        return dict(wall=wall, rc=rc, jobs=len(times), gaps=gaps, first=float("nan"), failures=0, pss=pss)

    # --- the runs ------------------------------------------------------------------------------

    def record(self, tool, size, result):
        if result is None:
            print(f"{tool:34} {size:5d}  not available", flush=True)
            return
        self.rows.append((tool, size, result))
        self.print_row(tool, size, result)

    @staticmethod
    def print_row(tool, size, r):
        gaps = r["gaps"]
        med = statistics.median(gaps) * 1000 if gaps else float("nan")
        worst = max(gaps) * 1000 if gaps else float("nan")
        pss = r.get("pss")
        print(f"{tool:34} {size:5d} {r['wall']:9.2f} {r['wall'] / size * 1000:9.0f} "
              f"{med:9.0f} {worst:9.0f} {r['jobs']:6d} {r['rc']:4d} "
              f"{(pss / 1024 if pss else float('nan')):8.0f}", flush=True)

    def run(self):
        sizes = [int(s) for s in self.args.sizes.split(",")]
        intervals = [int(s) for s in self.args.intervals.split(",")]
        # Warm-up: caches, fonts, the engine's first start.
        warm = self.documents(2)
        self.vellox(warm, "Print to PDF", 100)
        self.vellox(warm, "vellox-virtual", 100)
        self.chromium(warm)
        self.wkhtmltopdf(warm)

        for _ in range(self.args.rounds):
            self.run_round(sizes, intervals)
        if self.args.rounds > 1:
            self.print_medians()

    def print_medians(self):
        print(f"\nmedians of {self.args.rounds} rounds")
        groups = {}
        for tool, size, r in self.rows:
            groups.setdefault((tool, size), []).append(r)
        for (tool, size), runs in groups.items():
            pss = [r["pss"] for r in runs if r.get("pss")]
            print(f"{tool:34} {size:5d} {statistics.median(r['wall'] for r in runs):9.2f} "
                  f"{(statistics.median(pss) / 1024 if pss else float('nan')):8.0f} MiB "
                  f"{sum(1 for r in runs if r['rc'] != 0)} failed", flush=True)

    def run_round(self, sizes, intervals):
        print("wall s: start to end of the process; entry ms: wall / entries; gap ms: between the "
              "arrivals of consecutive jobs (Chromium: each tab's load and print)")
        print(f"{'tool':34} {'list':>5} {'wall s':>9} {'entry ms':>9} {'gap med':>9} {'gap max':>9} "
              f"{'jobs':>6} {'rc':>4} {'PSS MiB':>8}", flush=True)
        for size in sizes:
            docs = self.documents(size)
            # The short intervals and the other tools first, then the long waits of the default.
            for interval in sorted(intervals, key=lambda i: (i == 2000, i)):
                if interval == 2000:
                    self.record("chromium (DevTools, a tab each)", size, self.chromium(docs))
                    self.record("wkhtmltopdf (one process)", size, self.wkhtmltopdf(docs))
                label = "default" if interval == 2000 else f"{interval} ms"
                for printer, name in (("Print to PDF", "PDF"), ("vellox-virtual", "CUPS")):
                    self.record(f"vellox {name}, interval {label}", size,
                                self.vellox(docs, printer, None if interval == 2000 else interval))
            if 2000 not in intervals:
                self.record("chromium (DevTools, a tab each)", size, self.chromium(docs))
                self.record("wkhtmltopdf (one process)", size, self.wkhtmltopdf(docs))
            self.record("wkhtmltopdf (one process, delay 0)", size, self.wkhtmltopdf(docs, delay=0))
            if self.parallel:
                for n in self.parallel:
                    self.record(f"vellox PDF, 100 ms, ParallelJobs {n}", size,
                                self.vellox(docs, "Print to PDF", 100, parallel=n))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--vellox", default=os.path.join(TOP, "build", "vellox"))
    parser.add_argument("--sizes", default="20,200")
    parser.add_argument("--intervals", default="2000,100")
    parser.add_argument("--parallel", default="1,4,8", help="ParallelJobs values to run at 100 ms")
    parser.add_argument("--rounds", type=int, default=1, help="rounds of every run; medians at the end")
    args = parser.parse_args()
    bench = Bench(args)
    try:
        bench.start()
        bench.run()
    finally:
        bench.stop()


if __name__ == "__main__":
    main()
