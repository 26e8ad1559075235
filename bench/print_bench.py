#!/usr/bin/env python3
"""Single-document print benchmark: Vellox against its peers on the same documents, in the same
rounds.

Documents (bench/make_docs.py): a one-page invoice, a 20-page article and a 500-line text file;
with --text also text files of 10,000 and 100,000 lines and one of 20 MB (Vellox alone unless
--chromium-20mb).

Tools, each on A4 with 10 mm margins where it takes them:
- Vellox standalone (--standalone when the build has it) on its built-in "Print to PDF" printer,
  timed to the moment its PDF is in place ("to spooled") and to its exit;
- Vellox through its resident engine (vellox --serve, started for the benchmark with a runtime
  folder of its own) when the build has one: the caller's time, and the engine's own memory;
- headless Chromium: the command line (--print-to-pdf; its own margins) and DevTools (a fresh
  browser per document driven over --remote-debugging-pipe, Page.printToPDF);
- wkhtmltopdf with its default 200 ms script delay and with --javascript-delay 0;
- WeasyPrint (HTML documents only).

Every tool runs once as a warm-up, then RUNS rounds alternate between the tools (paired runs);
the table gives medians: wall time, peak memory of the whole process tree (the tool and every
process it starts, as the sum of RSS and of PSS), PDF size and pages, and Vellox's time as a
ratio of each peer's.

    bench/print_bench.py [--runs 5] [--vellox build/vellox] [--compare OTHER_VELLOX] [--text]
                         [--only invoice,article,text500]

Never fails on slow figures. Needs Xvfb and the peers that are to be compared (chromium,
wkhtmltopdf, weasyprint: apt-get install chromium wkhtmltopdf weasyprint); a missing peer is left
out of the table.
"""
import argparse
import base64
import json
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

A4_MM = (210, 297)
MARGIN_MM = 10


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


def measure(cmd, env, accepted=None, timeout=180, watch=None, cwd=None):
    """Runs cmd; returns (wall seconds, seconds until accepted() first held or None, peak rss KiB,
    peak pss KiB, exit status). watch(), when given, is called at every sample (the resident
    engine's memory)."""
    start = time.monotonic()
    proc = subprocess.Popen(cmd, env=env, cwd=cwd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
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
        if watch:
            watch()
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


def pdf_facts(path):
    """(bytes, pages) of a PDF; (0, 0) when there is none."""
    if not path or not os.path.exists(path):
        return 0, 0
    out = subprocess.run(["pdfinfo", path], capture_output=True, text=True).stdout
    pages = next((int(l.split()[1]) for l in out.splitlines() if l.startswith("Pages:")), 0)
    return os.path.getsize(path), pages


def devtools_print(url, pdf):
    """One fresh headless Chromium printing url to pdf through DevTools over a pipe (run as a
    process of its own by the benchmark, so that its whole tree is measured)."""
    binary = shutil.which("chromium") or shutil.which("chromium-browser")
    work = tempfile.mkdtemp(prefix="vellox-bench-devtools-")
    to_child_r, to_child = os.pipe()
    from_child, from_child_w = os.pipe()
    args = ["--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
            "--disable-component-update", "--disable-sync", "--remote-debugging-pipe",
            f"--user-data-dir={work}", "about:blank"]
    if os.geteuid() == 0:
        args.insert(0, "--no-sandbox")
    proc = subprocess.Popen(["sh", "-c", f'exec "$0" "$@" 3<&{to_child_r} 4>&{from_child_w}', binary] + args,
                            pass_fds=(to_child_r, from_child_w), stdin=subprocess.DEVNULL,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(to_child_r)
    os.close(from_child_w)
    state = {"buffer": b"", "id": 0}

    def read():
        while b"\0" not in state["buffer"]:
            chunk = os.read(from_child, 1 << 20)
            if not chunk:
                raise RuntimeError("chromium closed its DevTools pipe")
            state["buffer"] += chunk
        raw, state["buffer"] = state["buffer"].split(b"\0", 1)
        return json.loads(raw)

    def send(method, params=None, session=None):
        state["id"] += 1
        message = {"id": state["id"], "method": method, "params": params or {}}
        if session:
            message["sessionId"] = session
        os.write(to_child, json.dumps(message).encode() + b"\0")
        while True:
            answer = read()
            if answer.get("id") == state["id"]:
                if "error" in answer:
                    raise RuntimeError(f"{method}: {answer['error']}")
                return answer.get("result", {})

    try:
        target = send("Target.createTarget", {"url": "about:blank"})["targetId"]
        session = send("Target.attachToTarget", {"targetId": target, "flatten": True})["sessionId"]
        send("Page.enable", session=session)
        send("Page.navigate", {"url": url}, session=session)
        while True:
            m = read()
            if m.get("method") == "Page.loadEventFired" and m.get("sessionId") == session:
                break
        inch = 25.4
        data = send("Page.printToPDF", {
            "paperWidth": A4_MM[0] / inch, "paperHeight": A4_MM[1] / inch,
            "marginTop": MARGIN_MM / inch, "marginBottom": MARGIN_MM / inch,
            "marginLeft": MARGIN_MM / inch, "marginRight": MARGIN_MM / inch,
            "printBackground": True, "displayHeaderFooter": False}, session=session)["data"]
        with open(pdf, "wb") as f:
            f.write(base64.b64decode(data))
        try:
            send("Browser.close")
        except (RuntimeError, OSError):
            pass
        proc.wait(timeout=10)
    finally:
        if proc.poll() is None:
            proc.kill()
        shutil.rmtree(work, ignore_errors=True)


def vellox_supports(binary, option):
    out = subprocess.run([binary, "--help"], capture_output=True, text=True, timeout=30).stdout
    return option in out


class Tools:
    def __init__(self, args, work):
        self.args = args
        self.work = work
        self.out = os.path.join(work, "out")
        self.peer_pdf = os.path.join(work, "peer.pdf")
        self.ini = os.path.join(work, "bench.ini")
        with open(self.ini, "w", newline="") as f:
            f.write("[SelectedPrinter]\r\nPrint to PDF\r\n[PdfOutputDir]\r\n%s\r\n"
                    "[PaperSize]\r\n 210.00x 297.00 mm  A4\r\n[Margins_in_mm]\r\n1\r\n"
                    "[LeftMargin]\r\n10\r\n[RightMargin]\r\n10\r\n[TopMargin]\r\n10\r\n[BottomMargin]\r\n10\r\n"
                    "[TimerInterval]\r\n100\r\n[JobTimeout]\r\n900\r\n" % self.out)
        self.runtime = os.path.join(work, "runtime")
        os.makedirs(self.runtime, mode=0o700)
        # Standalone runs get a runtime folder without an engine in it.
        self.env = dict(os.environ, HOME=work, NO_AT_BRIDGE="1", XDG_RUNTIME_DIR=os.path.join(work, "none"))
        os.makedirs(self.env["XDG_RUNTIME_DIR"], mode=0o700)
        self.chromium = shutil.which("chromium") or shutil.which("chromium-browser")
        self.wkhtmltopdf = shutil.which("wkhtmltopdf")
        self.weasyprint = shutil.which("weasyprint")
        self.standalone = vellox_supports(args.vellox, "--standalone")
        self.serve = None
        self.serve_peak = (0, 0)

    # --- Vellox ------------------------------------------------------------------------------

    def _vellox(self, doc, binary, extra, env, watch=None):
        shutil.rmtree(self.out, ignore_errors=True)
        os.makedirs(self.out)

        def accepted():
            return any(n.endswith(".pdf") for n in os.listdir(self.out))

        result = measure([binary] + extra + [doc, self.ini], env, accepted, timeout=self.args.timeout,
                         watch=watch)
        pdfs = [os.path.join(self.out, n) for n in os.listdir(self.out) if n.endswith(".pdf")]
        return result, pdfs[0] if pdfs else None

    def vellox(self, doc):
        return self._vellox(doc, self.args.vellox, ["--standalone"] if self.standalone else [], self.env)

    def vellox_compared(self, doc):
        extra = ["--standalone"] if vellox_supports(self.args.compare, "--standalone") else []
        return self._vellox(doc, self.args.compare, extra, self.env)

    def start_engine(self):
        if not vellox_supports(self.args.vellox, "--serve"):
            return False
        env = dict(self.env, XDG_RUNTIME_DIR=self.runtime)
        self.serve = subprocess.Popen([self.args.vellox, "--serve"], env=env, stdout=subprocess.DEVNULL,
                                      stderr=subprocess.DEVNULL, start_new_session=True)
        folder = os.path.join(self.runtime, "vellox")
        deadline = time.monotonic() + 30
        while time.monotonic() < deadline and self.serve.poll() is None:
            if os.path.isdir(folder) and any(True for _ in os.scandir(folder)):
                time.sleep(0.5)  # its views warm up
                return True
            time.sleep(0.05)
        self.stop_engine()
        return False

    def stop_engine(self):
        if self.serve and self.serve.poll() is None:
            self.serve.terminate()
            try:
                self.serve.wait(timeout=20)
            except subprocess.TimeoutExpired:
                os.killpg(self.serve.pid, 9)
        self.serve = None

    def watch_engine(self):
        rss, pss = tree_memory(self.serve.pid)
        self.serve_peak = (max(self.serve_peak[0], rss), max(self.serve_peak[1], pss))

    def vellox_resident(self, doc):
        env = dict(self.env, XDG_RUNTIME_DIR=self.runtime)
        return self._vellox(doc, self.args.vellox, [], env, watch=self.watch_engine)

    # --- the peers -----------------------------------------------------------------------------

    def _peer(self, cmd, timeout=None):
        if os.path.exists(self.peer_pdf):
            os.remove(self.peer_pdf)
        return measure(cmd, self.env, timeout=timeout or self.args.timeout), self.peer_pdf

    def chromium_cli(self, doc):
        profile = tempfile.mkdtemp(dir=self.work)
        cmd = [self.chromium, "--headless", "--disable-gpu", "--no-first-run",
               "--disable-background-networking", "--disable-component-update", "--disable-sync",
               "--no-pdf-header-footer", f"--user-data-dir={profile}", f"--print-to-pdf={self.peer_pdf}",
               "file://" + doc]
        if os.geteuid() == 0:
            cmd.insert(1, "--no-sandbox")
        result = self._peer(cmd)
        shutil.rmtree(profile, ignore_errors=True)
        return result

    def chromium_devtools(self, doc):
        return self._peer([sys.executable, os.path.abspath(__file__), "--devtools-print", "file://" + doc,
                           self.peer_pdf])

    def _wkhtmltopdf(self, doc, extra):
        return self._peer([self.wkhtmltopdf, "-q", "-s", "A4", "-T", "10", "-B", "10", "-L", "10", "-R", "10"]
                          + extra + [doc, self.peer_pdf])

    def wkhtmltopdf_run(self, doc):
        return self._wkhtmltopdf(doc, [])

    def wkhtmltopdf_nodelay(self, doc):
        return self._wkhtmltopdf(doc, ["--javascript-delay", "0"])

    def weasyprint_run(self, doc):
        return self._peer([self.weasyprint, "-q", doc, self.peer_pdf])


def text_documents(folder):
    """Text files of 10,000 and 100,000 numbered lines (57 bytes each) and one of 20 MB."""
    line = "Lorem ipsum dolor sit amet, consectetur adipiscing"
    made = []
    for name, count in (("text10k.txt", 10000), ("text100k.txt", 100000), ("text20mb.txt", None)):
        path = os.path.join(folder, name)
        limit = 20 * 1024 * 1024
        with open(path, "w", encoding="utf-8") as f:
            n = size = 0
            while (count is not None and n < count) or (count is None and size < limit):
                n += 1
                row = f"{n:7d} {line}\n"
                size += len(row)
                f.write(row)
        made.append(name)
    return made


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--vellox", default=os.path.join(TOP, "build", "vellox"))
    parser.add_argument("--compare", help="a second vellox binary run in the same rounds")
    parser.add_argument("--text", action="store_true", help="also the long text files (slow)")
    parser.add_argument("--text-runs", type=int, default=3)
    parser.add_argument("--chromium-20mb", action="store_true", help="Chromium on the 20 MB text too")
    parser.add_argument("--only", help="documents to run, by name without extension")
    parser.add_argument("--timeout", type=int, default=300)
    parser.add_argument("--devtools-print", nargs=2, help=argparse.SUPPRESS)
    args = parser.parse_args()
    if args.devtools_print:
        devtools_print(*args.devtools_print)
        return
    args.vellox = os.path.abspath(args.vellox)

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

    single = [("vellox", tools.vellox)]
    if args.compare:
        single.append(("vellox (compared)", tools.vellox_compared))
    resident = tools.start_engine()
    if resident:
        single.append(("vellox resident", tools.vellox_resident))
    if tools.chromium:
        single += [("chromium CLI", tools.chromium_cli), ("chromium DevTools", tools.chromium_devtools)]
    if tools.wkhtmltopdf:
        single += [("wkhtmltopdf", tools.wkhtmltopdf_run), ("wkhtmltopdf delay 0", tools.wkhtmltopdf_nodelay)]
    if tools.weasyprint:
        single.append(("weasyprint", tools.weasyprint_run))
    text_tools = [t for t in single if t[0] in ("vellox", "vellox (compared)", "chromium CLI")]

    plan = [(name, single, args.runs) for name in ("invoice.html", "article.html", "text500.txt")]
    if args.text:
        # The 20 MB text is run once, by Vellox alone unless asked: Chromium takes minutes and
        # several GB for it (100k lines: 44 s, 1.8 GB).
        big = text_tools if args.chromium_20mb else [t for t in text_tools if t[0].startswith("vellox")]
        plan += [(name, big if name == "text20mb.txt" else text_tools,
                  1 if name == "text20mb.txt" else args.text_runs) for name in text_documents(docs)]
    if args.only:
        wanted = set(args.only.split(","))
        plan = [p for p in plan if os.path.splitext(p[0])[0] in wanted]

    results = {}
    try:
        for name, runners, runs in plan:
            doc = os.path.join(docs, name)
            for tool, run in runners:
                if tool == "weasyprint" and not name.endswith(".html"):
                    continue
                if runs > 1:
                    run(doc)  # warm-up
            for _ in range(runs):
                for tool, run in runners:
                    if tool == "weasyprint" and not name.endswith(".html"):
                        continue
                    (wall, acc, rss, pss, rc), pdf = run(doc)
                    size, pages = pdf_facts(pdf)
                    results.setdefault((name, tool), []).append((wall, acc, rss, pss, rc, size, pages))
                    print(f"  {name} {tool}: {wall:.2f} s, PSS {pss / 1024:.0f} MiB, rc {rc}", file=sys.stderr,
                          flush=True)
    finally:
        tools.stop_engine()
        if xvfb:
            xvfb.terminate()
            xvfb.wait()

    print(f"medians of paired runs ({args.runs} for the short documents, {args.text_runs} for the long "
          "texts, one of 20 MB) after a warm-up; memory: peak of the whole process tree")
    print(f"{'document':14} {'tool':20} {'to spooled s':>12} {'to exit s':>10} {'RSS MiB':>8} {'PSS MiB':>8} "
          f"{'PDF KB':>8} {'pages':>6} {'fails':>5} {'vellox / tool':>13}")
    med = {}
    for (doc, tool), runs in results.items():
        med[(doc, tool)] = statistics.median(r[0] for r in runs)
    for (doc, tool), runs in results.items():
        acc = [r[1] for r in runs if r[1] is not None]
        fails = sum(1 for r in runs if r[4] != 0)
        ratio = ""
        if not tool.startswith("vellox") and (doc, "vellox") in med:
            ratio = f"{med[(doc, 'vellox')] / med[(doc, tool)]:.2f}"
            if (doc, "vellox resident") in med:
                ratio += f" / {med[(doc, 'vellox resident')] / med[(doc, tool)]:.2f} res."
        print(f"{doc:14} {tool:20} "
              f"{(statistics.median(acc) if acc else float('nan')):12.3f} {med[(doc, tool)]:10.3f} "
              f"{statistics.median(r[2] for r in runs) / 1024:8.0f} {statistics.median(r[3] for r in runs) / 1024:8.0f} "
              f"{statistics.median(r[5] for r in runs) / 1024:8.0f} {statistics.median(r[6] for r in runs):6.0f} "
              f"{fails:5d} {ratio:>13}")
    if resident:
        print(f"resident engine's own peak: RSS {tools.serve_peak[0] / 1024:.0f} MiB, "
              f"PSS {tools.serve_peak[1] / 1024:.0f} MiB")
    shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
