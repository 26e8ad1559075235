"""Sixteen runs at once, each with its own settings: eight to a CUPS queue, eight to the built-in
"Print to PDF" printer. Every job arrives once, with the settings of the run that sent it, and no
run's log line is lost."""
import subprocess

from conftest import VIRTUAL, pdftotext
from lists_support import A4, A5, LETTER, document, page_size_pt

PAPERS = [(A4, (595, 842)), (A5, (420, 595)), (LETTER, (612, 792))]


def start(vellox, doc, ini):
    return subprocess.Popen([str(vellox.binary), str(doc), str(ini)], env=vellox.env,
                            cwd=str(vellox.work), stdin=subprocess.DEVNULL,
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)


def test_sixteen_runs_at_once_each_with_its_own_settings(vellox, printenv):
    before = printenv.job_records(VIRTUAL)
    runs = []
    for n in range(16):
        paper, size = PAPERS[n % 3]
        doc = document(vellox.work, f"run{n}.html", f"Concurrent run {n:02d}")
        keys = dict(PaperSize=paper, TimerInterval="100", JobTimeout="60")
        if n < 8:
            keys.update(SelectedPrinter=VIRTUAL, NumCopies=str(n % 4 + 1),
                        Duplex="Yes, Flip Over" if n % 2 else "No")
            out = None
        else:
            out = vellox.work / f"out{n}"
            out.mkdir()
            keys.update(SelectedPrinter="Print to PDF", PdfOutputDir=str(out))
        ini = vellox.ini(f"run{n}.ini", **keys)
        runs.append((n, size, out, start(vellox, doc, ini)))

    for n, _, _, proc in runs:
        proc.wait(120)
        assert proc.returncode == 0, (n, proc.stderr.read(), vellox.log_lines())
    assert vellox.log_lines() == []

    jobs = printenv.wait_new_jobs(before, VIRTUAL, count=8)
    assert len(jobs) == 8
    seen = {}
    for job in jobs:
        text = job.text()
        matches = [n for n in range(8) if f"Concurrent run {n:02d}" in text]
        assert len(matches) == 1, text
        seen[matches[0]] = job
    assert sorted(seen) == list(range(8))
    for n, size, _, _ in runs[:8]:
        job = seen[n]
        where = f"run {n}: {job.attributes}"
        copies = n % 4 + 1
        assert job["IPP_COPIES"] in ((str(copies),) if copies > 1 else ("", "1")), where
        assert job["IPP_SIDES"] == ("two-sided-long-edge" if n % 2 else "one-sided"), where
        assert page_size_pt(job.pdf) == size, where
    for n, size, out, _ in runs[8:]:
        pdfs = list(out.glob("*.pdf"))
        assert len(pdfs) == 1, (n, pdfs)
        assert f"Concurrent run {n:02d}" in pdftotext(pdfs[0])
        assert page_size_pt(pdfs[0]) == size, n
    assert len(printenv.wait_new_jobs(before, VIRTUAL, count=9, timeout=1.0)) == 8
