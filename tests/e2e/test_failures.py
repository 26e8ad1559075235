"""Single-file runs that cannot print: each ends by itself with its exit status and one line in
the error log naming the failure, and none prints anything."""
import os
import re
import socket

import pytest

from conftest import SAMPLE, VIRTUAL, no_cups_server

LINE = re.compile(r"^#(\d+)  \d\d/\d\d/\d\d-\d\d:\d\d:\d\d  (.*)$")


def logged(result):
    """(code, message) of every line of the run's error log."""
    entries = []
    for line in result.log_lines():
        match = LINE.match(line)
        assert match, f"malformed log line {line!r}"
        entries.append((int(match.group(1)), match.group(2)))
    return entries


def closed_port():
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    port = s.getsockname()[1]
    s.close()
    return port


def assert_failed(result, code, message_part, printenv=None, before=None):
    assert result.status == code, (result.status, result.stderr, result.log_lines())
    entries = logged(result)
    assert entries, "the failure must be logged"
    assert all(c == code for c, _ in entries), entries
    assert any(message_part in m for _, m in entries), entries
    if printenv is not None:
        assert printenv.wait_new_jobs(before, VIRTUAL, timeout=1.0) == []


def test_missing_file(vellox, printenv):
    before = printenv.job_records(VIRTUAL)
    missing = vellox.work / "missing.html"
    result = vellox(missing, vellox.ini(SelectedPrinter=VIRTUAL))
    assert_failed(result, 2, f"Cannot find file: {missing}", printenv, before)


def test_missing_file_url(vellox, printenv):
    before = printenv.job_records(VIRTUAL)
    url = f"file://{vellox.work}/missing.html"
    result = vellox(url, vellox.ini(SelectedPrinter=VIRTUAL))
    assert_failed(result, 2, f"Cannot find file: {url}", printenv, before)


def test_directory_is_not_printed(vellox, printenv):
    before = printenv.job_records(VIRTUAL)
    folder = vellox.work / "folder"
    folder.mkdir()
    (folder / "a.html").write_text("<p>a</p>")
    result = vellox(folder, vellox.ini(SelectedPrinter=VIRTUAL))
    assert_failed(result, 2, "Cannot find file", printenv, before)


def test_document_that_is_not_displayable(vellox, printenv):
    before = printenv.job_records(VIRTUAL)
    data = vellox.work / "data.bin"
    data.write_bytes(bytes(range(256)) * 8)
    result = vellox(data, vellox.ini(SelectedPrinter=VIRTUAL))
    assert_failed(result, 30, f"{data}", printenv, before)


def test_page_that_stops_its_own_load(vellox, printenv):
    before = printenv.job_records(VIRTUAL)
    page = vellox.work / "stops.html"
    page.write_text("<html><head><script>window.stop()</script></head><body><p>never</p></body></html>")
    result = vellox(page, vellox.ini(SelectedPrinter=VIRTUAL))
    assert_failed(result, 30, f"{page}", printenv, before)


@pytest.mark.skipif(os.geteuid() == 0, reason="root reads every file")
def test_unreadable_file(vellox, printenv):
    before = printenv.job_records(VIRTUAL)
    secret = vellox.work / "secret.html"
    secret.write_text("<p>secret</p>")
    secret.chmod(0)
    result = vellox(secret, vellox.ini(SelectedPrinter=VIRTUAL))
    assert_failed(result, 2, "Cannot find file", printenv, before)


URL_CASES = [
    pytest.param(lambda s: f"http://127.0.0.1:{closed_port()}/page.html", 3, "Connection Refused",
                 id="connection-refused"),
    pytest.param(lambda s: "vellox-unknown-scheme://example/page", 4, "Unknown Protocol",
                 id="unknown-protocol"),
    pytest.param(lambda s: "http://no-such-host.invalid/page.html", 6, "Unknown Host", id="unknown-host"),
    pytest.param(lambda s: s.url("/loop"), 10, "Redirect Loop", id="redirect-loop"),
    pytest.param(lambda s: s.url("/missing.html"), 2, "Cannot find file", id="404-page"),
    # The engine refuses port 1 and shows a blank page instead: the line still names the address.
    pytest.param(lambda s: "http://127.0.0.1:1/page.html", 14, "Port Access not Allowed", id="restricted-port"),
]


@pytest.mark.parametrize("make_url, code, text", URL_CASES)
def test_failing_url(vellox, printenv, http_server, make_url, code, text):
    url = make_url(http_server)
    before = printenv.job_records(VIRTUAL)
    result = vellox(url, vellox.ini(SelectedPrinter=VIRTUAL, JobTimeout="30"))
    assert_failed(result, code, f"{text}: {url}", printenv, before)


def test_a_page_that_never_answers_ends_at_the_job_timeout(vellox, printenv, http_server):
    url = http_server.url("/slow")
    before = printenv.job_records(VIRTUAL)
    result = vellox(url, vellox.ini(SelectedPrinter=VIRTUAL, JobTimeout="3", TimerInterval="200"),
                    timeout=60)
    assert_failed(result, 26, "Timed Out", printenv, before)


def test_printer_named_by_P_that_does_not_exist(vellox, printenv):
    before = printenv.job_records(VIRTUAL)
    result = vellox(SAMPLE, vellox.ini(SelectedPrinter=VIRTUAL), "/P:No Such Printer")
    assert_failed(result, 17, "Cannot Open Printer: No Such Printer", printenv, before)


def test_configuration_file_that_does_not_exist_gives_the_defaults(vellox, printenv):
    # The defaults print on the server's default printer (the virtual one), on its own paper.
    before = printenv.job_records(VIRTUAL)
    missing_ini = vellox.work / "nowhere.ini"
    result = vellox(SAMPLE, missing_ini)
    assert result.status == 0, (result.stderr, result.log_lines())
    [job] = printenv.wait_new_jobs(before, VIRTUAL)
    assert job["IPP_SIDES"] == "one-sided"
    assert job["IPP_COPIES"] in ("", "1")
    assert not missing_ini.exists(), "loading never creates the file"


def test_spooler_that_cannot_be_reached(vellox):
    with no_cups_server(vellox):
        result = vellox(SAMPLE, vellox.ini(SelectedPrinter=VIRTUAL, JobTimeout="20"), timeout=60)
    assert result.status == 29, (result.status, result.log_lines())
    assert logged(result) == [(29, f"Print Spooler Unreachable: {VIRTUAL}")]


def test_queue_that_rejects_jobs(vellox, printenv):
    result = vellox(SAMPLE, vellox.ini(SelectedPrinter="vellox-rejecting", JobTimeout="20"), timeout=60)
    assert result.status == 24, (result.status, result.log_lines())
    assert any(c == 24 for c, _ in logged(result))


def test_no_display_and_no_xvfb(vellox, tmp_path):
    # A PATH without Xvfb on it.
    bare = tmp_path / "bin"
    bare.mkdir()
    result = vellox(SAMPLE, vellox.ini(SelectedPrinter=VIRTUAL), unset=("DISPLAY", "WAYLAND_DISPLAY"),
                    env={"PATH": str(bare)})
    assert result.status == 28
    entries = logged(result)
    assert len(entries) == 1
    assert entries[0][0] == 28
    assert "No Display Available" in entries[0][1]
    assert "Xvfb" in entries[0][1]
    assert "No Display Available" in result.stderr
