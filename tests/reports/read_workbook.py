#!/usr/bin/python3
"""Dumps a workbook as JSON for the report tests, read by openpyxl (an independent reader).

usage: read_workbook.py FILE [--styles]

{"sheets": [{"title", "maxRow", "maxCol", "merges": ["A1:C1", ...],
             "cells": {"A1": {"v": value, "t": "n"|"s"|"f"|"b", "int": bool}},
             "heights": {"7": 45.07}, "widths": {"A": 5.1},
             "styles": {"A1": {"bold", "size", "h", "v", "wrap", "border"}}}]}
The file is handed over as an open file, so templates load whatever their extension. Texts are
unescaped (_x000D_ -> CR) as Excel and LibreOffice read them; openpyxl leaves that to its caller.
"""
import json
import posixpath
import sys
import zipfile
import xml.etree.ElementTree as ET
from copy import copy

import openpyxl
from openpyxl.cell.cell import Cell
from openpyxl.utils.escape import unescape
from openpyxl.utils import get_column_letter


def style_of(cell):
    b = cell.border
    return {
        "bold": bool(cell.font.b),
        "size": cell.font.sz,
        "h": cell.alignment.horizontal,
        "v": cell.alignment.vertical,
        "wrap": bool(cell.alignment.wrap_text),
        "border": [s.style if s is not None else None for s in (b.left, b.right, b.top, b.bottom)],
        "fmt": cell.number_format,
    }


NS = {"m": "http://schemas.openxmlformats.org/spreadsheetml/2006/main",
      "r": "http://schemas.openxmlformats.org/officeDocument/2006/relationships",
      "rel": "http://schemas.openxmlformats.org/package/2006/relationships"}


def raw_style_indexes(path):
    """Per sheet, the style index of every cell as the file states it. openpyxl hides the formatting
    of the covered cells of a merged range, so their formatting is looked up from the raw index."""
    with zipfile.ZipFile(path) as z:
        rels = ET.fromstring(z.read("xl/_rels/workbook.xml.rels"))
        targets = {r.get("Id"): r.get("Target") for r in rels.findall("rel:Relationship", NS)}
        book = ET.fromstring(z.read("xl/workbook.xml"))
        out = []
        for sheet in book.find("m:sheets", NS).findall("m:sheet", NS):
            target = targets[sheet.get("{%s}id" % NS["r"])]
            part = target.lstrip("/") if target.startswith("/") else posixpath.normpath("xl/" + target)
            xml = ET.fromstring(z.read(part))
            out.append({c.get("r"): int(c.get("s", "0")) for c in xml.iter("{%s}c" % NS["m"]) if c.get("r")})
        return out


def dump(path, styles):
    with open(path, "rb") as f:
        wb = openpyxl.load_workbook(f)
    raw = raw_style_indexes(path) if styles else None
    out = []
    for i, ws in enumerate(wb.worksheets):
        cells, st = {}, {}
        for row in ws.iter_rows():
            for c in row:
                if c.value is not None:
                    v = unescape(c.value) if isinstance(c.value, str) else c.value
                    cells[c.coordinate] = {"v": v, "t": c.data_type, "int": isinstance(c.value, int)}
        if styles:
            for ref, xf in raw[i].items():
                probe = Cell(ws)
                probe._style = copy(wb._cell_styles[xf])
                st[ref] = style_of(probe)
        out.append({
            "title": ws.title,
            "maxRow": ws.max_row,
            "maxCol": ws.max_column,
            "merges": sorted(str(r) for r in ws.merged_cells.ranges),
            "cells": cells,
            "heights": {str(k): v.height for k, v in ws.row_dimensions.items() if v.height is not None},
            "widths": {get_column_letter(i): v.width for v in ws.column_dimensions.values() if v.customWidth
                       for i in range(v.min or 1, (v.max or v.min or 1) + 1)},
            "autofit": [get_column_letter(i) for v in ws.column_dimensions.values() if v.bestFit
                        for i in range(v.min or 1, (v.max or v.min or 1) + 1)],
            "styles": st,
            "print": {"orientation": ws.page_setup.orientation,
                      "fitToWidth": ws.page_setup.fitToWidth,
                      "fitToPage": bool(ws.sheet_properties.pageSetUpPr and ws.sheet_properties.pageSetUpPr.fitToPage),
                      "titleRows": ws.print_title_rows,
                      "footer": ws.oddFooter.center.text},
        })
    json.dump({"sheets": out}, sys.stdout, ensure_ascii=False, default=str)


if __name__ == "__main__":
    dump(sys.argv[1], "--styles" in sys.argv[2:])
