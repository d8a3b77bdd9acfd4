#!/usr/bin/python3
"""Reads a workbook with openpyxl and prints what the tests compare, as JSON:
sheet names in order and, per sheet, frozen panes, column widths, row heights
and every cell with value, type, fill, font, border and alignment."""
import json
import sys

import openpyxl


def colore(c):
    if c is None or c.rgb is None or not isinstance(c.rgb, str):
        return None
    return c.rgb[-6:].upper()


def cella(c):
    fill = c.fill.fgColor if c.fill is not None and c.fill.fill_type == "solid" else None
    b = c.border
    return {
        "v": c.value,
        "t": type(c.value).__name__,
        "fill": colore(fill) if fill is not None else None,
        "font": [c.font.name, float(c.font.sz) if c.font.sz else None, bool(c.font.b), colore(c.font.color)],
        "border": [s.style for s in (b.left, b.right, b.top, b.bottom)],
        "border_color": colore(b.left.color) if b.left is not None else None,
        "h": c.alignment.horizontal,
        "vc": c.alignment.vertical,
    }


def main():
    wb = openpyxl.load_workbook(sys.argv[1])
    out = {"sheets": wb.sheetnames, "data": {}}
    for ws in wb.worksheets:
        celle = {}
        for row in ws.iter_rows():
            for c in row:
                if c.value is None and not c.has_style:
                    continue
                celle[c.coordinate] = cella(c)
        out["data"][ws.title] = {
            "freeze": ws.freeze_panes,
            "widths": {k: v.width for k, v in ws.column_dimensions.items() if v.customWidth},
            "heights": {str(k): v.height for k, v in ws.row_dimensions.items() if v.height is not None},
            "max_row": ws.max_row,
            "cells": celle,
        }
    json.dump(out, sys.stdout, ensure_ascii=False)


if __name__ == "__main__":
    main()
