#!/usr/bin/env python3
"""Writes the starting corpus answers of the IPP printer-attribute fuzz target (corpus/ipp): small
Get-Printer-Attributes responses in IPP's binary encoding, as a printer would send them."""
import pathlib
import struct

KEYWORD, INTEGER, BOOLEAN, ENUM, RANGE, NAME, TEXT, CHARSET, LANGUAGE, BEGCOL, ENDCOL, MEMBER = (
    0x44, 0x21, 0x22, 0x23, 0x33, 0x42, 0x41, 0x47, 0x48, 0x34, 0x37, 0x4A)


def value(tag, name, data):
    name = name.encode()
    return struct.pack(">BH", tag, len(name)) + name + struct.pack(">H", len(data)) + data


def attr(tag, name, *values):
    out = b""
    for i, v in enumerate(values):
        data = v if isinstance(v, bytes) else (struct.pack(">i", v) if isinstance(v, int) else v.encode())
        out += value(tag, name if i == 0 else "", data)
    return out


def collection(name, members):
    out = value(BEGCOL, name, b"")
    for mname, tag, v in members:
        out += value(MEMBER, "", mname.encode())
        if tag == BEGCOL:
            out += collection("", v)[0:]  # nested: the name is empty
        else:
            out += value(tag, "", v if isinstance(v, bytes) else (struct.pack(">i", v) if isinstance(v, int) else v.encode()))
    return out + value(ENDCOL, "", b"")


def response(*printer_attrs):
    head = struct.pack(">BBHI", 2, 0, 0, 1)
    ops = b"\x01" + attr(CHARSET, "attributes-charset", "utf-8") + attr(LANGUAGE, "attributes-natural-language", "en")
    return head + ops + b"\x04" + b"".join(printer_attrs) + b"\x03"


size = lambda w, l: [("x-dimension", INTEGER, w), ("y-dimension", INTEGER, l)]
seeds = {
    "full.ipp": response(
        attr(KEYWORD, "media-supported", "iso_a4_210x297mm", "na_letter_8.5x11in", "iso_a5_148x210mm",
             "iso_a4_210x297mm", "custom_min_10x10mm"),
        attr(KEYWORD, "media-default", "iso_a4_210x297mm"),
        attr(KEYWORD, "media-source-supported", "auto", "tray-1", "tray-2", "manual", "tray-2"),
        collection("media-col-default", [("media-size", BEGCOL, size(21000, 29700)), ("media-source", KEYWORD, "tray-2")]),
        attr(KEYWORD, "sides-supported", "one-sided", "two-sided-long-edge", "two-sided-short-edge"),
        attr(KEYWORD, "sides-default", "two-sided-long-edge"),
        attr(RANGE, "copies-supported", struct.pack(">ii", 1, 99)),
        attr(INTEGER, "copies-default", 2),
        attr(KEYWORD, "multiple-document-handling-supported", "separate-documents-collated-copies",
             "separate-documents-uncollated-copies"),
        attr(ENUM, "printer-state", 3),
        attr(BOOLEAN, "printer-is-accepting-jobs", b"\x01")),
    "col-database.ipp": response(
        collection("media-col-database", [("media-size", BEGCOL, size(21000, 29700))]),
        value(BEGCOL, "", b"") + value(MEMBER, "", b"media-size") + collection("", size(21590, 27940))[0:] + value(ENDCOL, "", b""),
        attr(ENUM, "printer-state", 5),
        attr(BOOLEAN, "printer-is-accepting-jobs", b"\x00")),
    "empty.ipp": response(),
    "broken.ipp": response(attr(KEYWORD, "media-supported", "iso_a4_210x297mm"))[:-9],
    "odd-values.ipp": response(
        attr(INTEGER, "media-supported", 5),
        attr(NAME, "media-source-supported", "a-very-long-tray-name-that-goes-on-and-on"),
        attr(RANGE, "copies-supported", struct.pack(">ii", 50, -1)),
        attr(TEXT, "sides-supported", "two-sided-long-edge"),
        attr(KEYWORD, "media-default", "om_weird_0x0mm")),
}
here = pathlib.Path(__file__).resolve().parent / "corpus" / "ipp"
here.mkdir(parents=True, exist_ok=True)
for name, data in seeds.items():
    (here / name).write_bytes(data)
