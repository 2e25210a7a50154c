#!/usr/bin/python3
"""Reads an .xls file with xlrd and prints what a test needs to compare, as JSON.

xlsdump.py cells FILE          every cell: [type, value, horizontal alignment, number format]
xlsdump.py pattern FILE COLS   checks the generated numeric pattern (see tst_xlswriter.cpp)
Both also report the container: reader warnings, FAT/DIFAT sectors, SST/EXTSST consistency,
the summary's application name.
"""
import io
import json
import struct
import sys

import xlrd
from xlrd import compdoc


def container(path, log):
    data = open(path, "rb").read()
    out = {"size_ok": (len(data) - 512) % 512 == 0}
    (fat_sectors,) = struct.unpack_from("<I", data, 44)
    (difat_sectors,) = struct.unpack_from("<I", data, 72)
    out["fat_sectors"] = fat_sectors
    out["difat_sectors"] = difat_sectors
    cd = compdoc.CompDoc(data, logfile=log)
    wb = cd.get_named_stream("Workbook")
    out["problems"] = records(wb)
    si = cd.get_named_stream("\x05SummaryInformation")
    out["appname"] = summary_text(si, 0x12) if si else None
    return out


def summary_text(s, pid):
    (offset,) = struct.unpack_from("<I", s, 44)
    (count,) = struct.unpack_from("<I", s, offset + 4)
    for i in range(count):
        p, o = struct.unpack_from("<II", s, offset + 8 + 8 * i)
        if p == pid:
            (vt,) = struct.unpack_from("<H", s, offset + o)
            (n,) = struct.unpack_from("<I", s, offset + o + 4)
            assert vt == 0x1E
            return s[offset + o + 8 : offset + o + 8 + n].rstrip(b"\0").decode("cp1252")
    return None


def records(wb):
    """Walks the globals: record sizes, SST strings across CONTINUE, EXTSST pointers."""
    problems = []
    pos = 0
    sst = []  # (record start, data) of SST and its CONTINUE records
    extsst = None
    while pos < len(wb):
        rtype, size = struct.unpack_from("<HH", wb, pos)
        if size > 8224:
            problems.append("record %04x at %d has %d bytes" % (rtype, pos, size))
        body = wb[pos + 4 : pos + 4 + size]
        if rtype == 0xFC or (rtype == 0x3C and sst and not extsst):
            sst.append((pos, body))
        elif rtype == 0xFF:
            extsst = body
        if rtype == 0x0A:
            break
        pos += 4 + size
    if not sst:
        return problems + ["no SST"]
    # String start positions, as stream offsets and offsets within their record.
    starts = []
    rec = 0
    rpos, body = sst[0]
    off = 8
    total, unique = struct.unpack_from("<II", body, 0)
    for i in range(unique):
        if off >= len(body):
            rec += 1
            rpos, body = sst[rec]
            off = 0
        starts.append((rpos + 4 + off, 4 + off))
        cch, flags = struct.unpack_from("<HB", body, off)
        off += 3
        wide = flags & 1
        left = cch
        while True:
            avail = (len(body) - off) // (2 if wide else 1)
            n = min(left, avail)
            off += n * (2 if wide else 1)
            left -= n
            if left == 0:
                break
            rec += 1
            rpos, body = sst[rec]
            wide = body[0] & 1
            off = 1
    if extsst is None:
        return problems + ["no EXTSST"]
    (dsst,) = struct.unpack_from("<H", extsst, 0)
    buckets = (len(extsst) - 2) // 8
    if dsst < 8 or buckets != (unique + dsst - 1) // dsst or buckets > 128:
        problems.append("EXTSST with %d buckets of %d for %d strings" % (buckets, dsst, unique))
    for b in range(buckets):
        ib, cb = struct.unpack_from("<IH", extsst, 2 + 8 * b)
        if starts[b * dsst] != (ib, cb):
            problems.append("EXTSST bucket %d points to %s, string at %s" % (b, (ib, cb), starts[b * dsst]))
    return problems


def cell(book, c):
    xf = book.xf_list[c.xf_index]
    fmt = book.format_map[xf.format_key].format_str
    value = c.value
    if c.ctype == xlrd.XL_CELL_ERROR:
        value = xlrd.error_text_from_code.get(c.value, "?")
    return [c.ctype, value, xf.alignment.hor_align, fmt]


def main():
    mode, path = sys.argv[1], sys.argv[2]
    log = io.StringIO()
    out = container(path, log)
    book = xlrd.open_workbook(path, logfile=log, formatting_info=True, on_demand=False)
    out["user_name"] = book.user_name
    out["sheets"] = []
    if mode == "cells":
        for sh in book.sheets():
            widths = {str(k): v.width for k, v in sh.colinfo_map.items()}
            rows = [[cell(book, sh.cell(r, c)) for c in range(sh.row_len(r))] for r in range(sh.nrows)]
            out["sheets"].append({"name": sh.name, "rows": rows, "widths": widths})
    else:
        cols = int(sys.argv[3])
        errors = []
        data_row = 0
        for sh in book.sheets():
            out["sheets"].append({"name": sh.name, "nrows": sh.nrows})
            titles = [sh.cell_value(0, c) for c in range(sh.ncols)]
            if titles != ["C%d" % c for c in range(cols)]:
                errors.append("%s: titles %s" % (sh.name, titles[:3]))
            for r in range(1, sh.nrows):
                for c in range(cols):
                    want = data_row * 7.0 + c + 0.123456789
                    got = sh.cell_value(r, c)
                    if got != want and len(errors) < 5:
                        errors.append("%s!R%dC%d: %r != %r" % (sh.name, r, c, got, want))
                data_row += 1
        out["data_rows"] = data_row
        out["errors"] = errors
    out["warnings"] = log.getvalue()
    json.dump(out, sys.stdout)


main()
