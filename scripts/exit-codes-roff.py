#!/usr/bin/env python3
"""Prints the exit-status list of man/vellox.1 from the error table in src/core/ErrorCodes.cpp.

The manual page, the help book and the README carry the same table; tests/unit/manual_test.cpp
checks that all of them agree with the program. Use this when a code is added:
    scripts/exit-codes-roff.py   (then paste the output under .SH EXIT STATUS)
"""
import pathlib
import re

SOURCE = pathlib.Path(__file__).resolve().parents[1] / "src" / "core" / "ErrorCodes.cpp"
# {code, "text", wxTRANSLATE("meaning")}: the meaning is marked for translation.
ROW = re.compile(r'\{(\d+), "((?:[^"\\]|\\.)*)",\s*wxTRANSLATE\("((?:[^"\\]|\\.)*)"\)\}', re.S)

for code, text, meaning in ROW.findall(SOURCE.read_text()):
    meaning = meaning.replace('\\"', '"').replace("-", "\\-")
    print(f".TP\n.B {code}\n{meaning}")
