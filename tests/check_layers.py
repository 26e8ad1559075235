#!/usr/bin/env python3
"""Fails when an #include in src/ breaks the layout of the code.

1. Layers: app -> frame -> browser -> printing -> config -> spooler -> core. A file may include
   headers of its own layer and of the layers below it, never of a layer above.
2. The core library is every file outside src/*/gui/, src/frame/ and src/browser/. It may use wx
   base classes only (no wx windows, dialogs, graphics), no GTK, GDK, WebKit, cairo, pango or qpdf,
   and no header of the GUI part.

usage: check_layers.py SRC_DIR
"""
import os
import re
import sys

LAYERS = ["core", "spooler", "config", "printing", "browser", "frame", "app"]  # bottom to top

# Headers of the wx base library (what wx-config --libs base provides and wxUSE_GUI=0 compiles).
WX_BASE = {
    "any.h", "app.h", "apptrait.h", "archive.h", "arrstr.h", "buffer.h", "chartype.h", "cmdline.h",
    "config.h", "confbase.h", "crt.h", "datetime.h", "datstrm.h", "debug.h", "defs.h", "dir.h",
    "dynarray.h", "dynlib.h", "encconv.h", "event.h", "evtloop.h", "ffile.h", "file.h", "fileconf.h",
    "filefn.h", "filename.h", "filesys.h", "fontenc.h", "fs_mem.h", "hash.h", "hashmap.h",
    "hashset.h", "init.h", "intl.h", "list.h", "log.h", "longlong.h", "math.h", "memory.h",
    "mimetype.h", "module.h", "mstream.h", "msgout.h", "object.h", "platinfo.h", "process.h",
    "regex.h", "scopedptr.h", "sharedptr.h", "snglinst.h", "sstream.h", "stdpaths.h", "stopwatch.h",
    "strconv.h", "stream.h", "string.h", "stringops.h", "sysopt.h", "textbuf.h", "textfile.h",
    "thread.h", "timer.h", "tokenzr.h", "translation.h", "txtstrm.h", "unichar.h", "uri.h", "utils.h", "variant.h",
    "vector.h", "version.h", "wfstream.h", "wxcrt.h", "wxcrtvararg.h", "zipstrm.h", "zstream.h",
}
# System headers of GUI libraries, by the first part of their path.
GUI_LIBRARIES = ("gtk/", "gdk/", "gdk-pixbuf/", "webkit2/", "webkit/", "webkitdom/", "jsc/",
                 "JavaScriptCore/", "cairo", "pango", "qpdf/", "X11/")

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')

# Known violations being removed: "file: included header". Delete a line once its include is gone.
ALLOWED = set(
    line.strip() for line in """
""".splitlines() if line.strip()
)


def layer_of(rel):
    top = rel.split("/", 1)[0]
    return LAYERS.index(top) if top in LAYERS else None


def is_gui_file(rel):
    parts = rel.split("/")
    return parts[0] in ("frame", "browser") or (len(parts) > 2 and parts[1] == "gui")


def check(src):
    problems = []
    for root, dirs, files in os.walk(src):
        dirs.sort()
        for name in sorted(files):
            if not name.endswith((".h", ".hpp", ".cpp", ".cc", ".c")):
                continue
            path = os.path.join(root, name)
            rel = os.path.relpath(path, src).replace(os.sep, "/")
            own_layer = layer_of(rel)
            core = not is_gui_file(rel)
            with open(path, encoding="utf-8", errors="replace") as f:
                for number, line in enumerate(f, 1):
                    m = INCLUDE.match(line)
                    if not m:
                        continue
                    quoted, header = m.group(1) == '"', m.group(2)
                    where = f"src/{rel}:{number}: {header}"
                    found = []
                    if quoted:
                        target = header if "/" in header else os.path.dirname(rel) + "/" + header
                        target_layer = layer_of(target)
                        if own_layer is not None and target_layer is not None and target_layer > own_layer:
                            found.append(f"{LAYERS[own_layer]} includes {LAYERS[target_layer]}, a layer above it")
                        if core and target_layer is not None and is_gui_file(target):
                            found.append("a core library file includes a header of the GUI part")
                    elif core:
                        if header.startswith("wx/") and header[3:] not in WX_BASE:
                            found.append("a core library file includes a wx header beyond wxBase")
                        elif header.startswith(GUI_LIBRARIES):
                            found.append("a core library file includes a GUI library header")
                    for why in found:
                        if f"src/{rel}: {header}" not in ALLOWED:
                            problems.append(f"{where}: {why}")
    return problems


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    problems = check(sys.argv[1])
    for p in problems:
        print(p)
    if problems:
        print(f"{len(problems)} include(s) break the layer order or keep GUI code in the core library")
        return 1
    print("includes follow the layer order; the core library includes no GUI header")
    return 0


if __name__ == "__main__":
    sys.exit(main())
