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


def test_standard_output_and_error_of_silent_runs(vellox, printenv):
    ini = vellox.ini(SelectedPrinter=VIRTUAL)
    before = printenv.job_records(VIRTUAL)
    ok = vellox(SAMPLE, ini)
    assert ok.status == 0, ok.stderr
    [job] = printenv.wait_new_jobs(before, VIRTUAL)
    [line] = ok.stdout.splitlines()
    assert line.startswith(f"request id is {VIRTUAL}-") and line.rsplit("-", 1)[1].isdigit(), line
    assert ok.stderr == ""

    quiet = vellox(SAMPLE, ini, "--quiet")
    assert quiet.status == 0 and quiet.stdout == ""

    out = vellox.work / "pdf"
    out.mkdir()
    pdf = vellox(SAMPLE, vellox.ini("pdf.ini", SelectedPrinter="Print to PDF", PdfOutputDir=str(out)))
    assert pdf.status == 0, pdf.stderr
    [path] = pdf.stdout.splitlines()
    assert path == str(out / "sample.pdf")
    relative = vellox(SAMPLE, vellox.ini("rel.ini", SelectedPrinter="Print to PDF"))
    assert relative.stdout.strip() == str(vellox.work / "sample.pdf")

    # A failure: its log line's text, once, on standard error; nothing on standard output.
    missing = vellox(vellox.work / "missing.html", ini)
    assert missing.status == 2
    assert missing.stdout == ""
    message = vellox.log_lines()[-1].split("  ", 2)[2]
    assert missing.stderr.splitlines() == [f"vellox: {message}"]


def test_a_named_configuration_that_gives_nothing_is_warned_about(vellox, printenv):
    keyvalue = vellox.work / "keyvalue.ini"
    keyvalue.write_text(f"SelectedPrinter={VIRTUAL}\n")
    out = vellox.work / "pdf"
    out.mkdir()
    for config in (keyvalue, vellox.work / "absent.ini"):
        # The defaults, printed on the default printer: the run goes on.
        result = vellox(SAMPLE, "--config", config.name)
        assert result.status == 0, result.stderr
        [warning] = result.stderr.splitlines()
        assert warning.startswith("vellox: warning: the configuration file " + str(config)), warning


def test_check_config(vellox, printenv, tmp_path):
    clean = vellox.ini("clean.ini", SelectedPrinter=VIRTUAL, PaperSize="Letter", PaperTray="Tray 2")
    result = vellox("--check-config", clean)
    assert (result.status, result.stdout, result.stderr) == (0, "", "")

    bad = vellox.ini("bad.ini", SelectedPrinter=SIMPLEX, PaperSize="A5", PaperTray="tray-9", Colate="1",
                     NumCopies="x", LeftMargin="150", RightMargin="150", DirMonitor=str(tmp_path / "gone"))
    before = printenv.job_records(SIMPLEX)
    result = vellox("--check-config", bad)
    assert result.status == 33, result.stderr
    keys = [line.split(":", 1)[0] for line in result.stdout.splitlines()]
    assert sorted(keys) == sorted(["Colate", "NumCopies", "PaperSize", "PaperTray", "LeftMargin", "DirMonitor"])
    assert printenv.job_records(SIMPLEX) == before
    assert vellox.log_lines() == []

    down = vellox("--check-config", clean, env={"CUPS_SERVER": str(vellox.tmp / "nobody.sock")})
    assert down.status == 29
    assert "cannot be reached" in down.stderr
