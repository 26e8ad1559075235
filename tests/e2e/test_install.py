"""The installed layout: `cmake --install` into a staging root checked file by file, the desktop
entry and the AppStream data validated, and the installed program printing and finding its help
book with nothing beside it."""
import configparser
import os
import pathlib
import struct
import subprocess
import xml.etree.ElementTree as ET

import pytest

from conftest import BINARY, SAMPLE, SOURCE, VelloxRun, pdftotext, write_ini
from lists_support import Background, Screen, private_display, wait_until, xdotool_available

BUILD = BINARY.parent

# Files other parts of the tree provide, installed once they exist: source -> installed path.
PROVIDED = {
    "man/vellox.1": "usr/share/man/man1/vellox.1",
    "man/vellox.ini.5": "usr/share/man/man5/vellox.ini.5",
    "examples/vellox.ini": "usr/share/doc/vellox/examples/vellox.ini",
    "examples/documents.lis": "usr/share/doc/vellox/examples/documents.lis",
    "systemd/vellox-monitor@.service": "usr/lib/systemd/system/vellox-monitor@.service",
    "systemd/vellox-serve.service": "usr/lib/systemd/user/vellox-serve.service",
}


def stage(root):
    """Installs the build into `root` as a package build would (prefix /usr, DESTDIR)."""
    subprocess.run(["cmake", "--install", str(BUILD), "--prefix", "/usr"], check=True,
                   capture_output=True, env=dict(os.environ, DESTDIR=str(root)))
    return root


@pytest.fixture
def staged(tmp_path):
    return stage(tmp_path / "root")


def expected_layout():
    """Installed path -> the source file whose bytes it must hold (None: built, not copied)."""
    layout = {
        "usr/bin/vellox": None,
        "usr/lib/vellox/webprocess/vellox-hot-folder-filter.so": None,
        "usr/share/applications/vellox.desktop": SOURCE / "packaging" / "vellox.desktop",
        "usr/share/metainfo/org.vellox.vellox.metainfo.xml": SOURCE / "packaging" / "vellox.metainfo.xml",
        "usr/share/icons/hicolor/scalable/apps/vellox.svg": SOURCE / "packaging" / "vellox.svg",
        "usr/share/icons/hicolor/48x48/apps/vellox.png": None,
        "usr/share/icons/hicolor/128x128/apps/vellox.png": None,
        "usr/share/doc/vellox/README.md": SOURCE / "README.md",
    }
    for page in sorted((SOURCE / "help").iterdir()):
        layout[f"usr/share/vellox/help/{page.name}"] = page
    for source, installed in PROVIDED.items():
        if (SOURCE / source).exists():
            layout[installed] = SOURCE / source
    for po in sorted((SOURCE / "po").glob("*.po")):
        layout[f"usr/share/locale/{po.stem}/LC_MESSAGES/vellox.mo"] = None
    return layout


def installed_files(root):
    return {str(p.relative_to(root)) for p in root.rglob("*") if p.is_file() or p.is_symlink()}


def png_size(path):
    data = pathlib.Path(path).read_bytes()[:24]
    assert data[:8] == b"\x89PNG\r\n\x1a\n", f"{path} is not a PNG"
    return struct.unpack(">II", data[16:24])


def test_install_lays_out_every_file_and_nothing_else(staged):
    layout = expected_layout()
    assert installed_files(staged) == set(layout)
    for installed, source in layout.items():
        path = staged / installed
        if source is not None:
            assert path.read_bytes() == source.read_bytes(), installed
        mode = path.stat().st_mode & 0o777
        assert mode == (0o755 if installed == "usr/bin/vellox" else 0o644), f"{installed}: {mode:o}"
    # The administrator's folder stays empty: the package puts no configuration into /etc.
    assert not (staged / "etc").exists() and not (staged / "usr" / "etc").exists()
    # The installed program carries no path of the build tree to find libraries in.
    dynamic = subprocess.run(["objdump", "-p", str(staged / "usr/bin/vellox")], check=True,
                             capture_output=True, text=True).stdout
    assert "RPATH" not in dynamic and "RUNPATH" not in dynamic


def test_desktop_entry_icon_and_appstream_data_are_valid(staged):
    share = staged / "usr" / "share"
    desktop = share / "applications" / "vellox.desktop"
    check = subprocess.run(["desktop-file-validate", str(desktop)], capture_output=True, text=True)
    assert check.returncode == 0 and not check.stdout.strip(), check.stdout + check.stderr

    entry = configparser.ConfigParser(interpolation=None)
    entry.optionxform = str
    entry.read(desktop, encoding="utf-8")
    section = entry["Desktop Entry"]
    # A launcher of the browser window: a document handed to vellox would be printed at once.
    assert section["Exec"] == "vellox" and (staged / "usr/bin/vellox").exists()
    assert section["Icon"] == "vellox"
    assert "MimeType" not in section

    assert png_size(share / "icons/hicolor/48x48/apps/vellox.png") == (48, 48)
    assert png_size(share / "icons/hicolor/128x128/apps/vellox.png") == (128, 128)
    svg = ET.parse(share / "icons/hicolor/scalable/apps/vellox.svg").getroot()
    assert svg.tag == "{http://www.w3.org/2000/svg}svg"

    metainfo = share / "metainfo" / "org.vellox.vellox.metainfo.xml"
    check = subprocess.run(["appstreamcli", "validate", "--no-net", "--pedantic", str(metainfo)],
                           capture_output=True, text=True)
    assert check.returncode == 0, check.stdout + check.stderr
    component = ET.parse(metainfo).getroot()
    assert component.findtext("id") + ".metainfo.xml" == metainfo.name
    assert component.findtext("launchable") == desktop.name
    assert component.findtext("provides/binary") == "vellox"


def staged_run(tmp_path, printenv, root):
    """A run environment whose program is the staged one (nothing copied beside it)."""
    run = VelloxRun(tmp_path / "run", printenv)
    run.program_dir = root / "usr" / "bin"
    run.binary = run.program_dir / "vellox"
    return run


def test_installed_program_prints_with_nothing_beside_it(tmp_path, printenv, staged):
    run = staged_run(tmp_path, printenv, staged)
    out = run.work / "pdf"
    out.mkdir()
    ini = write_ini(run.work / "office.ini", PdfOutputDir=out, TimerInterval="100")
    result = run(SAMPLE, ini, "/P:Print to PDF", unset=("DISPLAY",))
    assert result.status == 0, result.stderr
    pdfs = list(out.glob("*.pdf"))
    assert len(pdfs) == 1
    assert "Invoice 2026-0042" in pdftotext(pdfs[0])
    # The run wrote nothing into the installation (no log, no settings file).
    assert sorted(p.name for p in run.program_dir.iterdir()) == ["vellox"]


@pytest.mark.skipif(not xdotool_available(), reason="xdotool is not installed")
def test_installed_program_finds_its_help_book(tmp_path, printenv, staged):
    run = staged_run(tmp_path, printenv, staged)
    assert not (run.program_dir / "help").exists()
    with private_display() as display:
        screen = Screen(display)
        app = Background(run, [], dict(DISPLAY=display))
        try:
            window = screen.wait_window("Vellox", timeout=60)
            assert window, "the browser window did not open"
            # The help window opens on F1 once the frame takes keys; a missing book would show a
            # message box instead.
            def help_shown():
                screen.press(window, "F1")
                return wait_until(lambda: any(t.startswith("Help:") for t in screen.visible().values()),
                                  timeout=3)
            assert wait_until(help_shown, timeout=30, step=0.1), screen.visible()
        finally:
            app.end()
