#!/usr/bin/env python3
"""Single-document print benchmark: Vellox against headless Chromium (--print-to-pdf) and
wkhtmltopdf on the same three documents (a one-page invoice, a 20-page article, a 500-line text
file).

Every tool runs once as a warm-up, then RUNS rounds alternate between the tools. For each run we
record the wall time and the peak memory of the whole process tree (the tool and every process it
starts: WebKit's web and network processes, Chromium's renderers), as the sum of resident set
sizes and as the sum of proportional set sizes. Vellox prints on its built-in "Print to PDF"
printer; it is timed twice: to the moment the job is accepted (its PDF is in place) and to its
exit. Its exit comes at the spooler poll after the job (at once in current builds, at the next
timer tick in older ones), so TimerInterval 100 is used.

    bench/print_bench.py [--runs 5] [--vellox build/vellox] [--compare OTHER_VELLOX]

With --compare, a second Vellox binary (an earlier build, say) runs in the same rounds, so that
a before/after comparison is not skewed by the machine's load changing between two benchmarks.

Prints a table; never fails on slow figures. Needs chromium, wkhtmltopdf and Xvfb installed.
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
TOP = os.path.dirname(HERE)
sys.path.insert(0, HERE)
import make_docs  # noqa: E402


def children_of():
    """Map of parent pid -> child pids, read from /proc."""
    tree = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
            tree.setdefault(int(fields[1]), []).append(int(entry))
        except (OSError, IndexError, ValueError):
            pass
    return tree


def tree_memory(root):
    """(rss, pss) in KiB summed over root and all its descendants."""
    tree = children_of()
    todo, seen = [root], set()
    rss = pss = 0
    while todo:
        pid = todo.pop()
        if pid in seen:
            continue
        seen.add(pid)
        todo.extend(tree.get(pid, []))
        try:
            with open(f"/proc/{pid}/smaps_rollup") as f:
                for line in f:
                    if line.startswith("Rss:"):
                        rss += int(line.split()[1])
                    elif line.startswith("Pss:"):
                        pss += int(line.split()[1])
        except OSError:
            pass
    return rss, pss


def measure(cmd, env, accepted=None, timeout=180):
    """Runs cmd; returns (wall seconds, seconds until accepted() first held or None, peak rss KiB,
    peak pss KiB, exit status)."""
    start = time.monotonic()
    proc = subprocess.Popen(cmd, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                            start_new_session=True)
    peak_rss = peak_pss = 0
    accepted_at = None
    while True:
        rc = proc.poll()
        if accepted and accepted_at is None and accepted():
            accepted_at = time.monotonic() - start
        if rc is not None:
            break
        rss, pss = tree_memory(proc.pid)
        peak_rss, peak_pss = max(peak_rss, rss), max(peak_pss, pss)
        if time.monotonic() - start > timeout:
            os.killpg(proc.pid, 9)
            proc.wait()
            rc = -9
            break
        time.sleep(0.01)
    wall = time.monotonic() - start
    if accepted and accepted_at is None and accepted():
        accepted_at = wall
    # Helpers a tool leaves behind (a zygote, a display) are not ours to keep.
    try:
        os.killpg(proc.pid, 9)
    except ProcessLookupError:
        pass
    return wall, accepted_at, peak_rss, peak_pss, rc


class Tools:
    def __init__(self, args, work):
        self.args = args
        self.work = work
        self.out = os.path.join(work, "out")
        self.ini = os.path.join(work, "bench.ini")
        with open(self.ini, "w", newline="") as f:
            f.write("[SelectedPrinter]\r\nPrint to PDF\r\n[PdfOutputDir]\r\n%s\r\n"
                    "[TimerInterval]\r\n100\r\n[JobTimeout]\r\n120\r\n" % self.out)
        self.env = dict(os.environ, HOME=work, NO_AT_BRIDGE="1")
        self.chromium = shutil.which("chromium") or shutil.which("chromium-browser")
        self.wkhtmltopdf = shutil.which("wkhtmltopdf")

    def vellox(self, doc, binary=None):
        shutil.rmtree(self.out, ignore_errors=True)
        os.makedirs(self.out)

        def accepted():
            return any(n.endswith(".pdf") for n in os.listdir(self.out))

        return measure([binary or self.args.vellox, doc, self.ini], self.env, accepted)

    def vellox_compared(self, doc):
        return self.vellox(doc, self.args.compare)

    def chromium_run(self, doc):
        profile = tempfile.mkdtemp(dir=self.work)
        target = os.path.join(self.work, "chromium.pdf")
        cmd = [self.chromium, "--headless", "--disable-gpu", "--no-first-run",
               "--disable-background-networking", "--disable-component-update", "--disable-sync",
               "--no-pdf-header-footer", f"--user-data-dir={profile}", f"--print-to-pdf={target}",
               "file://" + doc]
        if os.geteuid() == 0:
            cmd.insert(1, "--no-sandbox")
        result = measure(cmd, self.env)
        shutil.rmtree(profile, ignore_errors=True)
        return result

    def wkhtmltopdf_run(self, doc):
        return measure([self.wkhtmltopdf, "-q", doc, os.path.join(self.work, "wk.pdf")], self.env)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--vellox", default=os.path.join(TOP, "build", "vellox"))
    parser.add_argument("--compare", help="a second vellox binary run in the same rounds")
    args = parser.parse_args()

    work = tempfile.mkdtemp(prefix="vellox-bench-")
    docs = os.path.join(work, "docs")
    make_docs.main(docs)
    tools = Tools(args, work)

    xvfb = None
    if not os.environ.get("DISPLAY"):
        xvfb = subprocess.Popen(["Xvfb", ":97", "-nolisten", "tcp", "-screen", "0", "1280x1024x24"],
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(0.5)
        tools.env["DISPLAY"] = ":97"

    runners = [("vellox", tools.vellox)]
    if args.compare:
        runners.append(("vellox (compared)", tools.vellox_compared))
    if tools.chromium:
        runners.append(("chromium", tools.chromium_run))
    if tools.wkhtmltopdf:
        runners.append(("wkhtmltopdf", tools.wkhtmltopdf_run))

    results = {}
    try:
        for name in ("invoice.html", "article.html", "text500.txt"):
            doc = os.path.join(docs, name)
            for _, run in runners:
                run(doc)  # warm-up
            for _ in range(args.runs):
                for tool, run in runners:
                    results.setdefault((name, tool), []).append(run(doc))
        # Vellox with no display at all: it starts a private Xvfb for the run.
        env_saved = tools.env
        tools.env = {k: v for k, v in env_saved.items() if k != "DISPLAY"}
        doc = os.path.join(docs, "invoice.html")
        tools.vellox(doc)
        for _ in range(args.runs):
            results.setdefault(("invoice.html", "vellox (no display)"), []).append(tools.vellox(doc))
        tools.env = env_saved
    finally:
        if xvfb:
            xvfb.terminate()
            xvfb.wait()

    print(f"median of {args.runs} runs after a warm-up; memory: peak of the whole process tree")
    print(f"{'document':14} {'tool':20} {'to spooled s':>12} {'to exit s':>10} {'RSS MiB':>9} {'PSS MiB':>9} {'fails':>5}")
    for (doc, tool), runs in results.items():
        walls = [r[0] for r in runs]
        acc = [r[1] for r in runs if r[1] is not None]
        fails = sum(1 for r in runs if r[4] != 0)
        print(f"{doc:14} {tool:20} "
              f"{(statistics.median(acc) if acc else float('nan')):12.3f} {statistics.median(walls):10.3f} "
              f"{statistics.median(r[2] for r in runs) / 1024:9.0f} {statistics.median(r[3] for r in runs) / 1024:9.0f} "
              f"{fails:5d}")
    shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
