"""`vellox --monitor`, end to end: the real program with no display of the user's, started as a
service manager starts it, printing what arrives in a hot folder, taking only whole files, leaving
links and FIFOs alone, ending on configuration problems with their codes and on SIGTERM with 0,
rereading its configuration on SIGHUP, and sharing one folder among several instances."""
import os
import signal
import subprocess
import threading
import time

import pytest

from conftest import VIRTUAL
from lists_support import wait_until
from service_support import Instance, drop, monitor_ini, pdf_texts, wait_pdfs


@pytest.fixture
def hot(vellox):
    folder = vellox.work / "in"
    folder.mkdir()
    return folder


def test_prints_quick_files_on_the_virtual_printer_without_any_window(vellox, hot, printenv):
    before = printenv.job_records(VIRTUAL)
    ini = monitor_ini(vellox, hot, SelectedPrinter=VIRTUAL, PrintIncoming="0")
    service = Instance(vellox, ini)
    for n in range(3):
        drop(hot, f"quick{n}.html", f"Quick document {n}")
    jobs = printenv.wait_new_jobs(before, VIRTUAL, count=3, timeout=60)
    assert wait_until(lambda: not list(hot.glob("*.html")), timeout=30), "printed files are deleted"
    status = service.stop()
    assert status == 0
    assert sorted(j.text().split()[-1] for j in jobs) == ["0", "1", "2"]
    assert [l for l in vellox.log_lines() if not l.startswith("#0 ")] == []
    assert "stopped by signal 15" in service.stderr()
    assert not (hot / ".vellox-claims").exists() or \
        [p.name for p in (hot / ".vellox-claims").iterdir()] == []


def _writer(path, chunks, pause, keep_open):
    if keep_open:
        with open(path, "w") as f:
            for n, chunk in enumerate(chunks):
                if n:
                    time.sleep(pause)
                f.write(chunk)
                f.flush()
    else:
        for n, chunk in enumerate(chunks):
            if n:
                time.sleep(pause)
            with open(path, "a") as f:
                f.write(chunk)


@pytest.mark.parametrize("keep_open, pause, min_age", [(True, 2.5, "300"), (False, 1.0, "1500")],
                         ids=["open-with-2.5s-pauses", "closed-between-1s-pauses"])
def test_a_slow_writer_gives_one_whole_print_per_file(vellox, hot, keep_open, pause, min_age):
    ini = monitor_ini(vellox, hot, MinFileAge=min_age)
    service = Instance(vellox, ini)
    chunks = ["<html><body><p>opening part</p>\n", "<p>middle part</p>\n", "<p>closing part</p></body></html>\n"]
    writers = [threading.Thread(target=_writer, args=(hot / f"slow{n}.html", chunks, pause, keep_open))
               for n in range(2)]
    for w in writers:
        w.start()
    for w in writers:
        w.join()
    wait_pdfs(vellox.work / "pdf", 2, timeout=30)
    wait_until(lambda: not list(hot.glob("*.html")), timeout=10)
    time.sleep(1.0)  # a half-written print would have come with a second one by now
    assert service.stop() == 0
    texts = pdf_texts(vellox.work / "pdf")
    assert len(texts) == 2, texts.keys()
    for text in texts.values():
        assert "opening part" in text and "middle part" in text and "closing part" in text


def test_links_and_fifos_are_left_alone(vellox, hot):
    secret = vellox.work / "secret.txt"
    secret.write_text("SECRET CONTENT")
    (hot / "link.txt").symlink_to(secret)
    os.mkfifo(hot / "pipe.txt")
    service = Instance(vellox, monitor_ini(vellox, hot))
    drop(hot, "real.html", "A real document")
    wait_pdfs(vellox.work / "pdf", 1)
    time.sleep(1.0)  # several more looks at the link and the FIFO
    assert service.stop() == 0
    texts = pdf_texts(vellox.work / "pdf")
    assert len(texts) == 1 and "A real document" in list(texts.values())[0]
    assert (hot / "link.txt").is_symlink() and (hot / "pipe.txt").exists()
    lines = vellox.log_lines()
    assert sum("link.txt (a symbolic link: not printed)" in l for l in lines) == 1
    assert sum("pipe.txt (not a regular file: not printed)" in l for l in lines) == 1


def test_a_folder_removed_and_made_again_is_monitored_again(vellox, hot):
    service = Instance(vellox, monitor_ini(vellox, hot))
    drop(hot, "one.html", "Before")
    wait_pdfs(vellox.work / "pdf", 1)
    wait_until(lambda: not (hot / "one.html").exists(), timeout=10)
    (hot / ".vellox-claims").exists() and [p.unlink() for p in (hot / ".vellox-claims").iterdir()]
    (hot / ".vellox-claims").exists() and (hot / ".vellox-claims").rmdir()
    hot.rmdir()
    assert wait_until(lambda: "does not exist" in service.stderr(), timeout=10)
    time.sleep(0.5)
    hot.mkdir()
    drop(hot, "two.html", "After")
    wait_pdfs(vellox.work / "pdf", 2)
    assert service.running()
    assert service.stop() == 0
    assert sum("The specified directory does not exist." in l for l in vellox.log_lines()) == 1


@pytest.mark.parametrize("keys, code, text", [
    (dict(DirMonitor=""), 19, "Some of the directories to be monitored for incoming files is incorrect."),
    (dict(DirExt=""), 21, "The File Extensions to monitor are incorrect."),
    (dict(MovePrinted="1", DirMove="/nonexistent/done"), 20,
     "The directory where the files are to be moved after printed is incorrect."),
], ids=["no-folder", "no-extensions", "no-move-folder"])
def test_a_configuration_problem_ends_the_run_with_its_code(vellox, hot, keys, code, text):
    ini = monitor_ini(vellox, hot, **keys)
    service = Instance(vellox, ini)
    assert service.wait(30) == code
    assert service.stderr().splitlines() == [f"vellox: {text}: {ini}"]
    assert [l.split("  ", 2)[::2] for l in vellox.log_lines()] == [[f"#{code}", f"{text}: {ini}"]]


def test_a_missing_configuration_file_is_said_before_the_problem_it_makes(vellox):
    ini = vellox.work / "no-such.ini"
    service = Instance(vellox, ini)
    assert service.wait(30) == 19
    lines = service.stderr().splitlines()
    assert lines[0] == f"vellox: warning: the configuration file {ini} does not exist; the defaults are used"
    assert lines[1] == f"vellox: Some of the directories to be monitored for incoming files is incorrect.: {ini}"


def test_sigterm_during_a_job_cancels_it_leaves_the_file_and_ends_with_0(vellox, hot, http_server):
    # The document waits for an image that never comes: its job is in flight when the signal
    # arrives.
    ini = monitor_ini(vellox, hot, LocalFileAccess="any")
    service = Instance(vellox, ini)
    tmp_before = set(os.listdir(service.tmp))
    (hot / "waits.html").write_text(f'<html><body><img src="{http_server.url("/slow")}"></body></html>')
    assert wait_until((hot / ".vellox-claims" / "waits.html").exists, timeout=30)
    started = time.monotonic()
    service.signal(signal.SIGTERM)
    status = service.wait(30)
    assert status == 0, service.stderr()
    assert time.monotonic() - started < 30
    assert (hot / "waits.html").exists(), "the file in flight stays where it was"
    assert [p.name for p in (hot / ".vellox-claims").iterdir() if not p.name.startswith(".vellox-")] == []
    left = set(os.listdir(service.tmp)) - tmp_before
    assert not [n for n in left if not n.startswith("kwkh01")], f"private folders left: {left}"
    assert "Directory monitoring stopped by signal 15" in vellox.log_lines()[-1]


def test_sighup_reads_the_configuration_again(vellox, hot):
    ini = monitor_ini(vellox, hot, DirExt="*.txt")
    service = Instance(vellox, ini)
    drop(hot, "page.html", "Printed once DirExt names it")
    time.sleep(1.0)
    assert list((vellox.work / "pdf").glob("*.pdf")) == []
    monitor_ini(vellox, hot, DirExt="*.html")
    service.signal(signal.SIGHUP)
    pdfs = wait_pdfs(vellox.work / "pdf", 1, timeout=30)
    assert len(pdfs) == 1 and service.running()
    assert service.stop() == 0
    assert any("Configuration read again" in l for l in vellox.log_lines())


def test_a_failing_file_is_tried_once_by_three_instances_and_again_once_it_changed(vellox, hot, http_server):
    ini = monitor_ini(vellox, hot, JobTimeout="2", LocalFileAccess="any")
    (hot / "bad.html").write_text(f'<html><body><img src="{http_server.url("/slow")}"></body></html>')
    services = [Instance(vellox, ini, name=n) for n in "abc"]
    marker = hot / ".vellox-claims" / "bad.html.failed"
    assert wait_until(marker.exists, timeout=40)
    time.sleep(1.5)  # every instance has looked at the folder again since
    assert sum("bad.html" in l and l.startswith("#26 ") for l in vellox.log_lines()) == 1
    assert "code=26" in marker.read_text()
    # Changed: taken again, printed once, and its marker goes.
    (hot / "bad.html").write_text("<p>corrected</p>")
    wait_pdfs(vellox.work / "pdf", 1)
    assert wait_until(lambda: not marker.exists(), timeout=10)
    assert [s.stop() for s in services] == [0, 0, 0]
    assert len(list((vellox.work / "pdf").glob("*.pdf"))) == 1


def _drop_numbered(hot, count):
    for n in range(count):
        drop(hot, f"doc{n:03d}.html", f"Document number {n:03d}", title=f"doc{n:03d}")


def _printed_numbers(pdf_dir):
    numbers = []
    for text in pdf_texts(pdf_dir).values():
        words = text.split()
        numbers.append(words[words.index("number") + 1])
    return numbers


@pytest.mark.parametrize("kill_one", [False, True], ids=["all-live", "one-killed"])
def test_three_instances_share_one_folder(vellox, hot, kill_one):
    count = 60
    ini = monitor_ini(vellox, hot)
    services = [Instance(vellox, ini, name=n) for n in "abc"]
    _drop_numbered(hot, count)
    pdf_dir = vellox.work / "pdf"
    if kill_one:
        wait_pdfs(pdf_dir, count // 4)
        services[0].signal(signal.SIGKILL)
        services[0].wait(10)
    wait_pdfs(pdf_dir, count, timeout=120)
    assert wait_until(lambda: not list(hot.glob("*.html")), timeout=30)
    time.sleep(0.5)
    statuses = [s.stop() for s in services[1 if kill_one else 0:]]
    assert statuses == [0] * len(statuses)
    numbers = _printed_numbers(pdf_dir)
    assert sorted(set(numbers)) == [f"{n:03d}" for n in range(count)], "none lost"
    twice = len(numbers) - len(set(numbers))
    assert twice <= (1 if kill_one else 0), "none twice but the killed instance's one in flight"


def test_a_stale_claim_raced_by_two_instances_is_won_by_one(vellox, hot):
    # A claim left by a process of this host that is gone.
    claims = hot / ".vellox-claims"
    claims.mkdir()
    (claims / "orphan.html").write_text(f"host={os.uname().nodename}\npid=999999\nstart=1\n")
    drop(hot, "orphan.html", "Claimed by a dead instance")
    services = [Instance(vellox, monitor_ini(vellox, hot), name=n) for n in "ab"]
    wait_pdfs(vellox.work / "pdf", 1)
    assert wait_until(lambda: not (hot / "orphan.html").exists(), timeout=10)
    time.sleep(1.0)
    assert [s.stop() for s in services] == [0, 0]
    assert len(list((vellox.work / "pdf").glob("*.pdf"))) == 1


def test_a_printer_class_works_like_a_printer(vellox, hot, printenv):
    server = printenv.env["CUPS_SERVER"]
    pool = "vellox-pool"
    subprocess.run(["lpadmin", "-h", server, "-p", VIRTUAL, "-c", pool], check=True)
    try:
        subprocess.run(["cupsenable", "-h", server, pool], check=True)
        subprocess.run(["cupsaccept", "-h", server, pool], check=True)
        before = printenv.job_records(VIRTUAL)
        service = Instance(vellox, monitor_ini(vellox, hot, SelectedPrinter=pool))
        drop(hot, "pooled.html", "Printed by a member of the class")
        jobs = printenv.wait_new_jobs(before, VIRTUAL, count=1, timeout=60)
        assert service.stop() == 0
        assert len(jobs) == 1 and "member of the class" in jobs[0].text()
    finally:
        subprocess.run(["lpadmin", "-h", server, "-x", pool], check=False)


def test_a_hot_folder_document_reads_nothing_outside_its_folder_nor_a_local_service(vellox, hot, http_server):
    secret = vellox.work / "secret.txt"
    secret.write_text("SECRET OUTSIDE THE FOLDER")
    (hot / "parts").mkdir()
    (hot / "parts" / "inside.txt").write_text("PART INSIDE THE FOLDER")
    (hot / "parts" / "link.txt").symlink_to(secret)
    asked = []
    http_server.routes["/metadata"] = lambda h: (asked.append(h.path), h._send(200, b"LOCAL SERVICE"))
    # With IgnoreResourceErrors "1" a blocked part is missing and the document prints.
    service = Instance(vellox, monitor_ini(vellox, hot, IgnoreResourceErrors="1"))
    pages = {
        "inside.html": '<iframe src="parts/inside.txt"></iframe>',
        "outside.html": f'<p>outside</p><iframe src="file://{secret}"></iframe>',
        "through-link.html": '<p>link</p><iframe src="parts/link.txt"></iframe>',
        "dotdot.html": '<p>dotdot</p><iframe src="../secret.txt"></iframe>',
        "loopback.html": f'<p>loopback</p><iframe src="{http_server.url("/metadata")}"></iframe>',
    }
    for name, body in pages.items():
        (hot / ".." / name).write_text(f"<html><body>{body}</body></html>")
        os.rename(hot / ".." / name, hot / name)
    assert wait_until(lambda: not list(hot.glob("*.html")), timeout=60), "each printed"
    assert service.stop() == 0
    texts = pdf_texts(vellox.work / "pdf")
    assert len(texts) == len(pages)
    assert "PART INSIDE THE FOLDER" in texts["inside.pdf"]
    assert "outside" in texts["outside.pdf"] and "loopback" in texts["loopback.pdf"]
    printed = "".join(texts.values())
    assert "SECRET" not in printed and "LOCAL SERVICE" not in printed, "never the blocked content"
    assert asked == [], "the local service was never asked"
    lines = vellox.log_lines()
    for name in ("outside.html", "through-link.html", "dotdot.html"):
        assert any(f"Online File Not Found: {secret} (outside the folder of {hot / name})" in l
                   for l in lines), (name, lines)
    assert any(f"Online File Not Found: 127.0.0.1 (a local address, asked for by {hot / 'loopback.html'})" in l
               for l in lines), lines
    assert not any("inside.html" in l for l in lines)


def test_with_local_file_access_any_a_document_reads_where_it_likes(vellox, hot):
    outside = vellox.work / "shared-logo.txt"
    outside.write_text("SHARED PART OUTSIDE")
    service = Instance(vellox, monitor_ini(vellox, hot, LocalFileAccess="any"))
    drop(hot, "any.html", f'</p><iframe src="file://{outside}"></iframe><p>')
    wait_pdfs(vellox.work / "pdf", 1)
    assert service.stop() == 0
    assert "SHARED PART OUTSIDE" in "".join(pdf_texts(vellox.work / "pdf").values())


@pytest.mark.parametrize("ignore", [None, "0", "1"], ids=["default", "0", "1"])
def test_a_blocked_or_missing_part_fails_the_job_unless_failed_parts_are_ignored(vellox, hot, ignore):
    secret = vellox.work / "secret.txt"
    secret.write_text("SECRET OUTSIDE THE FOLDER")
    keys = {} if ignore is None else dict(IgnoreResourceErrors=ignore)
    service = Instance(vellox, monitor_ini(vellox, hot, **keys))
    pages = {
        "blocked.html": f'<p>blocked part</p><iframe src="file://{secret}"></iframe>',
        "missing.html": '<p>missing part</p><img src="no-such-logo.png" alt="">',
        "whole.html": "<p>whole document</p>",
    }
    for name, body in pages.items():
        (hot / ".." / name).write_text(f"<html><body>{body}</body></html>")
        os.rename(hot / ".." / name, hot / name)
    pdf_dir = vellox.work / "pdf"
    claims = hot / ".vellox-claims"
    if ignore == "1":
        assert wait_until(lambda: not list(hot.glob("*.html")), timeout=60), "each printed"
        assert service.stop() == 0
        texts = pdf_texts(pdf_dir)
        assert sorted(texts) == ["blocked.pdf", "missing.pdf", "whole.pdf"]
        assert "blocked part" in texts["blocked.pdf"] and "SECRET" not in texts["blocked.pdf"]
        assert not list(claims.glob("*.failed"))
        return
    failed = [claims / "blocked.html.failed", claims / "missing.html.failed"]
    assert wait_until(lambda: all(m.exists() for m in failed), timeout=60)
    wait_pdfs(pdf_dir, 1)
    time.sleep(1.0)  # several more looks: a failed file is not tried again while it is unchanged
    assert service.running()
    assert service.stop() == 0
    assert sorted(pdf_texts(pdf_dir)) == ["whole.pdf"], "a document with a failed part is not printed"
    assert (hot / "blocked.html").exists() and (hot / "missing.html").exists(), "failed files stay"
    assert all("code=5" in m.read_text() for m in failed)
    lines = [l.split("  ", 2)[::2] for l in vellox.log_lines()]
    for name in ("blocked.html", "missing.html"):
        assert lines.count(["#5", f"Online File Not Found: {hot / name}"]) == 1, lines
    assert ["#5", f"Online File Not Found: {secret} (outside the folder of {hot / 'blocked.html'})"] in lines
    assert f"Online File Not Found: {hot / 'blocked.html'}" in service.stderr()
