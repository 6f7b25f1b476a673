#!/usr/bin/env python3
"""Writes a workbook with an independent writer for the import tests.

Usage: make_workbook.py LAYOUT.json OUT
The layout: {"kind": "xlsx" | "xls", "date1904": false,
             "sheets": [{"name": "...", "rows": [[cell, ...], ...]}]}
A cell is null (left empty), a string, a number, true/false, or
{"date": "yyyy-mm-dd[ hh:mm:ss]", "format": "number format"}.
.xlsx files come from openpyxl, .xls files from xlwt.
"""
import datetime
import json
import sys


def to_date(text):
    if len(text) > 10:
        return datetime.datetime.strptime(text, "%Y-%m-%d %H:%M:%S")
    return datetime.datetime.strptime(text, "%Y-%m-%d")


def write_xlsx(layout, out):
    import openpyxl
    book = openpyxl.Workbook()
    book.remove(book.active)
    if layout.get("date1904"):
        book.epoch = openpyxl.utils.datetime.CALENDAR_MAC_1904
    for s in layout["sheets"]:
        sheet = book.create_sheet(s["name"])
        for r, row in enumerate(s["rows"], start=1):
            for c, cell in enumerate(row, start=1):
                if cell is None:
                    continue
                if isinstance(cell, dict):
                    target = sheet.cell(row=r, column=c, value=to_date(cell["date"]))
                    target.number_format = cell["format"]
                else:
                    sheet.cell(row=r, column=c, value=cell)
    book.save(out)


def write_xls(layout, out):
    import xlwt
    book = xlwt.Workbook(encoding="utf-8")
    for s in layout["sheets"]:
        sheet = book.add_sheet(s["name"])
        for r, row in enumerate(s["rows"]):
            for c, cell in enumerate(row):
                if cell is None:
                    continue
                if isinstance(cell, dict):
                    style = xlwt.XFStyle()
                    style.num_format_str = cell["format"]
                    sheet.write(r, c, to_date(cell["date"]), style)
                else:
                    sheet.write(r, c, cell)
    book.save(out)


def main():
    with open(sys.argv[1], encoding="utf-8") as f:
        layout = json.load(f)
    (write_xlsx if layout["kind"] == "xlsx" else write_xls)(layout, sys.argv[2])


if __name__ == "__main__":
    main()
