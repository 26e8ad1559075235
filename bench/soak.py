#!/usr/bin/env python3
"""Soak benchmark: one silent run printing a list of 1,000 one-page invoices to the built-in
"Print to PDF" printer at TimerInterval 100, watched from outside.

While the run goes, every 0.5 s: the resident memory (RSS, and PSS where the kernel offers it) of
the whole process tree (vellox, WebKit's web and network processes, the private display when the
run made one) and the number of open file descriptors of the tree, each sample tagged with the
number of PDFs written so far (the entry being printed). At the end: the growth of whole-tree
memory from entry 100 to entry 1,000 (goal: under 10 %), the open file counts at those points,
and the files the run left in its private TMPDIR (goal: none).

    bench/soak.py [--vellox build/vellox] [--entries 1000] [--display]

--display keeps the caller's DISPLAY (by default the run starts its own private Xvfb). Not a
test: it prints figures and never fails on bad ones.
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
TOP = os.path.dirname(HERE)
sys.path.insert(0, HERE)
import make_docs  # noqa: E402  the invoice of the single-document benchmark


def children_of():
    """pid -> list of child pids, for every process on the machine."""
    tree = {}
    for name in os.listdir("/proc"):
        if not name.isdigit():
            continue
        try:
            with open(f"/proc/{name}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
            tree.setdefault(int(fields[1]), []).append(int(name))
        except (OSError, IndexError, ValueError):
            pass
    return tree


def tree_of(pid):
    tree = children_of()
    out, todo = [], [pid]
    while todo:
        p = todo.pop()
        out.append(p)
        todo.extend(tree.get(p, []))
    return out


def memory_kib(pid):
    """(rss, pss) in KiB of one process; pss is None where smaps_rollup is missing."""
    rss = pss = None
    try:
        with open(f"/proc/{pid}/smaps_rollup") as f:
            for line in f:
                if line.startswith("Rss:"):
                    rss = int(line.split()[1])
                elif line.startswith("Pss:"):
                    pss = int(line.split()[1])
    except OSError:
        try:
            with open(f"/proc/{pid}/status") as f:
                for line in f:
                    if line.startswith("VmRSS:"):
                        rss = int(line.split()[1])
        except OSError:
            pass
    return rss or 0, pss


def open_files(pid):
    try:
        return len(os.listdir(f"/proc/{pid}/fd"))
    except OSError:
        return 0


def sample(pid):
    pids = tree_of(pid)
    rss = pss = fds = 0
    for p in pids:
        r, s = memory_kib(p)
        rss += r
        pss += s or 0
        fds += open_files(p)
    return dict(rss=rss, pss=pss, fds=fds, processes=len(pids))


def nearest(samples, entry):
    """The first sample taken once the run had written `entry` PDFs, among the samples of the run
    at work (the last ones, taken while the process tree is going away, do not count); the last
    such sample when it never got that far."""
    live = [s for s in samples if s["processes"] > 1 and s["rss"] > 0]
    after = [s for s in live if s["entry"] >= entry]
    return after[0] if after else (live[-1] if live else None)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--vellox", default=os.path.join(TOP, "build", "vellox"))
    parser.add_argument("--entries", type=int, default=1000)
    parser.add_argument("--display", action="store_true")
    args = parser.parse_args()

    work = tempfile.mkdtemp(prefix="vellox-soak-")
    docs, out, tmp, home, prog = (os.path.join(work, d) for d in ("docs", "out", "tmp", "home", "prog"))
    for d in (docs, out, tmp, home, prog):
        os.makedirs(d)
    shutil.copy2(args.vellox, os.path.join(prog, "vellox"))
    invoice = make_docs.invoice()
    entries = []
    for n in range(args.entries):
        path = os.path.join(docs, f"invoice-{n:04d}.html")
        with open(path, "w", encoding="utf-8") as f:
            f.write(invoice)
        entries.append(path)
    listing = os.path.join(work, "soak.lis")
    with open(listing, "w", encoding="utf-8") as f:
        f.write("\r\n".join(entries) + "\r\n")
    ini = os.path.join(work, "soak.ini")
    keys = {"SelectedPrinter": "Print to PDF", "PdfOutputDir": out, "VisiblePList": "0",
            "TimerInterval": "100", "JobTimeout": "60"}
    with open(ini, "w", encoding="utf-8") as f:
        f.write("".join(f"[{k}]\r\n{v}\r\n\r\n" for k, v in keys.items()))

    env = dict(os.environ, HOME=home, TMPDIR=tmp, NO_AT_BRIDGE="1")
    if not args.display:
        env.pop("DISPLAY", None)
        env.pop("WAYLAND_DISPLAY", None)
    start = time.monotonic()
    proc = subprocess.Popen([os.path.join(prog, "vellox"), listing, ini], env=env, cwd=work,
                            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    samples = []
    while proc.poll() is None:
        s = sample(proc.pid)
        s["entry"] = sum(1 for n in os.listdir(out) if n.endswith(".pdf"))
        s["t"] = time.monotonic() - start
        samples.append(s)
        time.sleep(0.5)
    wall = time.monotonic() - start
    stderr = proc.stderr.read().decode(errors="replace")
    printed = sum(1 for n in os.listdir(out) if n.endswith(".pdf"))
    # The engine's profile folder is kept on purpose; anything else was left behind.
    left = sorted(n for n in os.listdir(tmp) if n != "kwkh01.tmp")
    log = os.path.join(prog, "errorlog.txt")

    print(f"entries {args.entries}, printed {printed}, exit status {proc.returncode}, wall {wall:.1f} s "
          f"({wall / max(printed, 1) * 1000:.0f} ms per entry)")
    first, last = nearest(samples, min(100, args.entries)), nearest(samples, args.entries)
    if first and last:
        growth = (last["rss"] - first["rss"]) / first["rss"] * 100 if first["rss"] else 0
        pss_growth = (last["pss"] - first["pss"]) / first["pss"] * 100 if first["pss"] else 0
        print(f"whole-tree RSS at entry {first['entry']}: {first['rss'] / 1024:.0f} MiB, "
              f"at entry {last['entry']}: {last['rss'] / 1024:.0f} MiB, growth {growth:+.1f} %")
        print(f"whole-tree PSS at entry {first['entry']}: {first['pss'] / 1024:.0f} MiB, "
              f"at entry {last['entry']}: {last['pss'] / 1024:.0f} MiB, growth {pss_growth:+.1f} %")
        span = [s for s in samples if first["entry"] <= s["entry"] <= last["entry"] and s["processes"] > 1]
        print(f"open files of the tree at entry {first['entry']}: {first['fds']}, at entry {last['entry']}: {last['fds']}"
              f" (min {min(s['fds'] for s in span)}, max {max(s['fds'] for s in span)})")
        peak = max(samples, key=lambda s: s["rss"])
        print(f"peak whole-tree RSS {peak['rss'] / 1024:.0f} MiB at entry {peak['entry']}; processes {last['processes']}")
    print(f"left in the run's TMPDIR (besides the engine profile kwkh01.tmp): {left or 'nothing'}")
    if os.path.exists(log):
        with open(log, encoding="utf-8", errors="replace") as f:
            print("error log:", f.read().strip()[:2000])
    if stderr.strip():
        print("stderr:", stderr.strip()[:2000])
    shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
