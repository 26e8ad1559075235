"""The command line's long options and refusals, and --list-printers, on the real program."""
import shutil

from conftest import SAMPLE, SIMPLEX, VIRTUAL


def test_refused_command_lines_exit_31_with_the_usage_on_stderr(vellox):
    for args in (["--foo"], [SAMPLE, "--printer"], ["--config"], ["--quiet=1", SAMPLE]):
        result = vellox(*args)
        assert result.status == 31, (args, result.stderr)
        lines = result.stderr.splitlines()
        assert lines[1].startswith("Usage: vellox "), result.stderr
        assert lines[2] == "see vellox --help"
        assert result.stdout == ""
    # Each refusal is in the error log too.
    assert all("Invalid command line: " in line for line in vellox.log_lines())
    assert len(vellox.log_lines()) == 4


def test_unknown_option_is_refused_even_with_a_monitoring_configuration(vellox, tmp_path):
    hot = tmp_path / "hot"
    hot.mkdir()
    vellox.ini("vellox.ini", PrintIncoming="1", DirMonitor1=str(hot))
    shutil.move(str(vellox.work / "vellox.ini"), str(vellox.program_dir / "vellox.ini"))
    result = vellox("--foo", timeout=20)
    assert result.status == 31


def test_config_and_printer_options_and_documents_beginning_with_a_dash(vellox, printenv):
    dashed = vellox.work / "-invoice.html"
    shutil.copy(SAMPLE, dashed)
    ini = vellox.ini(SelectedPrinter=SIMPLEX)
    before = printenv.job_records(VIRTUAL)
    for args in (["--config", ini, "--printer", VIRTUAL, "./-invoice.html"],
                 [f"--config={ini}", "--printer", VIRTUAL, "--", "-invoice.html"]):
        result = vellox(*args)
        assert result.status == 0, (args, result.stderr, result.log_lines())
    jobs = printenv.wait_new_jobs(before, VIRTUAL, count=2)
    assert len(jobs) == 2
    assert all("Invoice 2026-0042" in job.text() for job in jobs)


def test_list_printers_for_scripts(vellox, printenv):
    result = vellox("--list-printers")
    assert result.status == 0, result.stderr
    blocks = [b.splitlines() for b in result.stdout.strip("\n").split("\n\n")]
    names = [b[0].split("\t")[1] for b in blocks]
    assert names[-1] == "Print to PDF"
    assert f"printer\t{VIRTUAL}\tdefault" in result.stdout.splitlines()
    virtual = blocks[names.index(VIRTUAL)]
    assert "state\tidle" in virtual
    assert "paper\t 215.90x 279.40 mm  Letter" in virtual
    assert "tray\tTray 2" in virtual
    states = {b[0].split("\t")[1]: b[1] for b in blocks}
    assert states["vellox-stopped"] == "state\tstopped"
    assert states["vellox-rejecting"] == "state\trejecting"

    # One printer; the texts cut out of the listing are the PaperSize and PaperTray a run takes.
    one = vellox("--list-printers", SIMPLEX)
    assert one.status == 0
    assert one.stdout.splitlines()[0] == f"printer\t{SIMPLEX}"
    assert vellox("--list-printers", "no-such-printer").status == 17

    gone = vellox("--list-printers", env={"CUPS_SERVER": str(vellox.tmp / "nobody.sock")})
    assert gone.status == 29
    assert "cannot be reached" in gone.stderr
    assert gone.stdout.splitlines()[0] == "printer\tPrint to PDF"
