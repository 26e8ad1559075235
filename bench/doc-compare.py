#!/usr/bin/env python3
"""Page counts of real manuals: Vellox against headless Chromium at the same paper and margins.

Prints a handful of HTML documents that Debian packages install under /usr/share/doc with Vellox
(its built-in "Print to PDF" printer) and with headless Chromium (DevTools' Page.printToPDF over
--remote-debugging-pipe), both on A4 with 10 mm margins, no headers or footers, backgrounds
printed, and reports the page counts side by side with their ratio. Installs the packages it
needs (the documents' packages and chromium) with apt-get when they are missing.

    bench/doc-compare.py [--vellox build/vellox] [--keep DIR]

A benchmark, not a test: it never fails on the figures; it exits non-zero only when a tool
could not print a document at all.
"""
import argparse
import base64
import json
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
TOP = os.path.dirname(HERE)

# (Debian package, document path): manuals of different kinds (Sphinx, DocBook, AsciiDoc,
# groff/texinfo HTML, an XHTML page with an XML declaration).
DOCUMENTS = [
    ("python3.11-doc", "/usr/share/doc/python3.11/html/tutorial/classes.html"),
    ("python3.11-doc", "/usr/share/doc/python3.11/html/library/functions.html"),
    ("python3-dev", "/usr/share/doc/python3/python-policy.html"),
    ("ninja-build", "/usr/share/doc/ninja-build/manual.html"),
    ("ccache", "/usr/share/doc/ccache/manual.html"),
    ("fontconfig", "/usr/share/doc/fontconfig/fontconfig-user.html"),
    ("libxslt1-dev", "/usr/share/doc/libxslt1-dev/html/html/libxslt-transform.html"),
]
TOOLS = ["chromium", "xvfb", "poppler-utils", "fonts-dejavu-core", "fonts-liberation2"]
# python3-doc pulls in the versioned documentation package the first two documents come from.
INSTALL_NAMES = {"python3.11-doc": "python3-doc"}

PAPER_MM = (210.0, 297.0)
MARGIN_MM = 10.0


def missing_packages(names):
    missing = []
    for name in names:
        status = subprocess.run(["dpkg-query", "-W", "-f=${Status}", name], capture_output=True, text=True)
        if "install ok installed" not in status.stdout:
            missing.append(name)
    return missing


def install(names):
    missing = missing_packages(names)
    if not missing:
        return
    print("installing:", " ".join(missing), flush=True)
    sudo = [] if os.geteuid() == 0 else ["sudo"]
    env = dict(os.environ, DEBIAN_FRONTEND="noninteractive")
    subprocess.run(sudo + ["apt-get", "update"], check=True, env=env)
    subprocess.run(sudo + ["apt-get", "install", "-y", "--no-install-recommends"] + missing, check=True, env=env)


def pdf_pages(pdf):
    out = subprocess.run(["pdfinfo", pdf], capture_output=True, text=True).stdout
    for line in out.splitlines():
        if line.startswith("Pages:"):
            return int(line.split()[1])
    return 0


def write_ini(path, **keys):
    with open(path, "wb") as f:
        f.write("".join(f"[{k}]\r\n{v}\r\n\r\n" for k, v in keys.items()).encode("utf-8"))


def vellox_print(binary, doc, work):
    """Prints doc with Vellox into work; the PDF's path, or None."""
    out = os.path.join(work, "vellox-out")
    shutil.rmtree(out, ignore_errors=True)
    os.makedirs(out)
    ini = os.path.join(work, "bench.ini")
    m = f"{MARGIN_MM:g}"
    write_ini(ini, SelectedPrinter="Print to PDF", PdfOutputDir=out, PaperSize="A4", Orientation="Portrait",
              Margins_in_mm="1", LeftMargin=m, RightMargin=m, TopMargin=m, BottomMargin=m,
              PrintHeaders="0", PrintFooters="0", TimerInterval="100", JobTimeout="120",
              # Manuals often name a logo, web font or style sheet that is not installed: a
              # browser leaves it out, and so does Vellox with this setting.
              IgnoreResourceErrors="1")
    env = dict(os.environ, NO_AT_BRIDGE="1", HOME=work, TMPDIR=work)
    cmd = [binary, doc, ini]
    if not os.environ.get("DISPLAY"):
        cmd = ["xvfb-run", "-a"] + cmd
    run = subprocess.run(cmd, env=env, capture_output=True, text=True, timeout=300)
    pdfs = [os.path.join(out, n) for n in os.listdir(out) if n.endswith(".pdf")]
    if run.returncode != 0 or not pdfs:
        sys.stderr.write(f"vellox failed on {doc} (status {run.returncode}): {run.stderr.strip()}\n")
        return None
    return pdfs[0]


class Chromium:
    """One headless Chromium driven through DevTools over --remote-debugging-pipe."""

    def __init__(self, work):
        binary = shutil.which("chromium") or shutil.which("chromium-browser")
        if not binary:
            raise RuntimeError("chromium is not installed")
        to_child_r, self.to_child = os.pipe()
        self.from_child, from_child_w = os.pipe()
        # The pipe protocol reads commands from fd 3 and writes answers to fd 4.
        args = ["--headless", "--disable-gpu", "--no-sandbox", "--no-first-run", "--remote-debugging-pipe",
                f"--user-data-dir={os.path.join(work, 'chromium-profile')}", "about:blank"]
        self.proc = subprocess.Popen(
            ["sh", "-c", f'exec "$0" "$@" 3<&{to_child_r} 4>&{from_child_w}', binary] + args,
            pass_fds=(to_child_r, from_child_w), stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL)
        os.close(to_child_r)
        os.close(from_child_w)
        self.buffer = b""
        self.next_id = 0

    def _read_message(self):
        while b"\0" not in self.buffer:
            chunk = os.read(self.from_child, 1 << 20)
            if not chunk:
                raise RuntimeError("chromium closed its DevTools pipe")
            self.buffer += chunk
        raw, self.buffer = self.buffer.split(b"\0", 1)
        return json.loads(raw)

    def send(self, method, params=None, session=None):
        self.next_id += 1
        message = {"id": self.next_id, "method": method, "params": params or {}}
        if session:
            message["sessionId"] = session
        os.write(self.to_child, json.dumps(message).encode() + b"\0")
        while True:
            answer = self._read_message()
            if answer.get("id") == self.next_id:
                if "error" in answer:
                    raise RuntimeError(f"{method}: {answer['error']}")
                return answer.get("result", {})

    def wait_event(self, method, session):
        while True:
            message = self._read_message()
            if message.get("method") == method and message.get("sessionId") == session:
                return message

    def print_pdf(self, url, pdf):
        target = self.send("Target.createTarget", {"url": "about:blank"})["targetId"]
        session = self.send("Target.attachToTarget", {"targetId": target, "flatten": True})["sessionId"]
        self.send("Page.enable", session=session)
        self.send("Page.navigate", {"url": url}, session=session)
        self.wait_event("Page.loadEventFired", session)
        inch = 25.4
        data = self.send("Page.printToPDF", {
            "paperWidth": PAPER_MM[0] / inch, "paperHeight": PAPER_MM[1] / inch,
            "marginTop": MARGIN_MM / inch, "marginBottom": MARGIN_MM / inch,
            "marginLeft": MARGIN_MM / inch, "marginRight": MARGIN_MM / inch,
            "printBackground": True, "displayHeaderFooter": False, "preferCSSPageSize": False,
        }, session=session)["data"]
        with open(pdf, "wb") as f:
            f.write(base64.b64decode(data))
        self.send("Target.closeTarget", {"targetId": target})
        return pdf

    def close(self):
        try:
            self.send("Browser.close")
        except (RuntimeError, OSError):
            pass
        try:
            self.proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.proc.kill()


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--vellox", default=os.path.join(TOP, "build", "vellox"))
    parser.add_argument("--keep", help="keep the PDFs in this folder")
    args = parser.parse_args()

    install(sorted({INSTALL_NAMES.get(p, p) for p, _ in DOCUMENTS} | set(TOOLS)))
    work = tempfile.mkdtemp(prefix="doc-compare-")
    chromium = Chromium(work)
    failures = 0
    rows = []
    try:
        for index, (package, doc) in enumerate(DOCUMENTS):
            if not os.path.exists(doc):
                sys.stderr.write(f"missing: {doc} ({package})\n")
                failures += 1
                continue
            ours = vellox_print(os.path.abspath(args.vellox), doc, work)
            theirs = chromium.print_pdf("file://" + doc, os.path.join(work, f"chromium-{index}.pdf"))
            if args.keep and ours:
                os.makedirs(args.keep, exist_ok=True)
                shutil.copy(ours, os.path.join(args.keep, f"{index}-vellox.pdf"))
                shutil.copy(theirs, os.path.join(args.keep, f"{index}-chromium.pdf"))
            v = pdf_pages(ours) if ours else 0
            c = pdf_pages(theirs)
            failures += 0 if v and c else 1
            rows.append((package, doc, v, c))
    finally:
        chromium.close()
        shutil.rmtree(work, ignore_errors=True)

    print(f"A4, {MARGIN_MM:g} mm margins, no headers or footers")
    print(f"| package | document | Vellox pages | Chromium pages | ratio |")
    print(f"|---|---|---|---|---|")
    for package, doc, v, c in rows:
        ratio = f"{v / c:.2f}" if c else "-"
        print(f"| {package} | {doc} | {v} | {c} | {ratio} |")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
