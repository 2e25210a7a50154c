#!/usr/bin/python3
"""The same workbook with xlwt: header block, 55 titles, ROWS rows of numbers. Prints seconds."""
import sys
import time

import xlwt

COLUMNS = 55
CYCLE = 97


def formula(r, c):
    if c == 0:
        return r * 0.25
    if c < 5:
        return ((r * 31 + c * 17) % 20000) / 10.0
    if c % 5 == 0:
        return 150.0 + ((r * 13 + c * 7) % 100) / 10.0
    return ((r * 31 + c * 17) % 1000) / 1000.0


def value(r, c):
    return formula(r % CYCLE, c)


def titles():
    t = ["Zeit(Std)", "U_DRM", "U_RRM", "I_DRM", "I_RRM"]
    for p in range(1, 11):
        pp = "%02d" % p
        t += ["T" + pp, "DRM" + pp + "A", "RRM" + pp + "A", "DRM" + pp + "B", "RRM" + pp + "B"]
    return t


def main():
    rows, path = int(sys.argv[1]), sys.argv[2]
    start = time.perf_counter()
    book = xlwt.Workbook(encoding="utf-8")
    sheet = book.add_sheet("Tabelle1")
    right = xlwt.easyxf("align: horiz right", num_format_str="0.00")
    current = xlwt.easyxf("align: horiz right", num_format_str="0.000")
    plain = xlwt.easyxf("")
    header = ["Chargen-Nr.: 4711", "Auftrags-Nr.: AB-12/3", "Dateiname: " + path,
              "Datum: 13.12.2026", "Bediener-Name: Müller", "Kommentar: 125 °C Dauertest",
              "Pellet: P7", "", "Speicherintervall: 15min", "Messdauer: 1000,00", ""]
    for i, h in enumerate(header):
        if h:
            sheet.write(i, 0, h)
    top = len(header)
    for c, t in enumerate(titles()):
        sheet.write(top, c, t)
    styles = [right] + [current if c >= 5 and c % 5 else plain for c in range(1, COLUMNS)]
    for r in range(rows):
        row = sheet.row(top + 1 + r)
        for c in range(COLUMNS):
            row.write(c, value(r, c), styles[c])
        if r % 1000 == 999:
            sheet.flush_row_data()
    book.save(path)
    print("%.6f" % (time.perf_counter() - start))


main()
