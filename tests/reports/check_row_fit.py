#!/usr/bin/python3
"""Looks for cut text in a workbook as it would print, independently of the program's own measure.

usage: check_row_fit.py FILE

Every text cell (the top-left cell of a merged range for the range) is laid out in its width with
the advance widths FreeType reads from the fonts LibreOffice prints the workbook with (Liberation
Serif for Times New Roman, Carlito for Calibri): a wrapping cell whose lines need more height than
its rows have, a one-line text wider than its cell where it cannot spill over (merged, or its right
neighbour filled), and a number wider than its cell (printed as "###") are cut. Prints JSON:
{"checked": n, "cut": ["Sheet!B7: 3 lines need 36.5 pt, the row has 25.5 pt", ...],
 "scales": {"Sheet": printed size in percent, for a sheet printed one page wide}}.
Needs python3-openpyxl, python3-pil, fonts-liberation and fonts-crosextra-carlito.
"""
import json
import sys

import openpyxl
from openpyxl.utils import get_column_letter
from openpyxl.utils.escape import unescape
from PIL import ImageFont

FONTS = {
    ("serif", False): "/usr/share/fonts/truetype/liberation/LiberationSerif-Regular.ttf",
    ("serif", True): "/usr/share/fonts/truetype/liberation/LiberationSerif-Bold.ttf",
    ("sans", False): "/usr/share/fonts/truetype/crosextra/Carlito-Regular.ttf",
    ("sans", True): "/usr/share/fonts/truetype/crosextra/Carlito-Bold.ttf",
}
PX_PER_PT = 96 / 72
# LibreOffice keeps about 2 px free on each side of a cell's text and draws the grid line.
PADDING_PX = 5
_cache = {}


def font(name, bold):
    key = ("serif" if name and "Times" in name or name and "Serif" in name else "sans", bool(bold))
    if key not in _cache:
        _cache[key] = ImageFont.truetype(FONTS[key], size=1000)
    return _cache[key]


def width_px(text, cell):
    f = font(cell.font.name, cell.font.b)
    return f.getlength(text) / 1000 * (cell.font.sz or 11) * PX_PER_PT


def line_height_pt(cell):
    # Ascent and descent of the face, as LibreOffice spaces the lines of a cell.
    f = font(cell.font.name, cell.font.b)
    ascent, descent = f.getmetrics()
    return (ascent + descent) / 1000 * (cell.font.sz or 11)


def lines_of(text, avail, cell):
    lines = 0
    for para in text.replace("\r\n", "\n").split("\n"):
        lines += 1
        line = ""
        for word in para.split(" "):
            if not word:
                continue
            candidate = word if not line else line + " " + word
            if width_px(candidate, cell) <= avail:
                line = candidate
                continue
            if line:
                lines += 1
            line = ""
            for ch in word:  # a word wider than the cell breaks between characters
                if line and width_px(line + ch, cell) > avail:
                    lines += 1
                    line = ""
                line += ch
    return lines


def col_px(ws, c):
    dim = ws.column_dimensions.get(get_column_letter(c))
    if dim is not None and dim.width:
        return int((256 * dim.width + int(128 / 7)) / 256 * 7)
    base = ws.sheet_format.baseColWidth or 8
    return int(base * 7 + 5 + 3) if ws.sheet_format.defaultColWidth is None else \
        int((256 * ws.sheet_format.defaultColWidth + 18) / 256 * 7)


def row_pt(ws, r):
    dim = ws.row_dimensions.get(r)
    if dim is not None and dim.height is not None:
        return dim.height
    return ws.sheet_format.defaultRowHeight or 15


def money_text(value, fmt):
    if fmt and "0.00" in fmt:
        return f"{value:,.2f}".replace(",", " ")
    return repr(value) if isinstance(value, float) else str(value)


def merged_ranges(ws):
    """{(row, col) of a range's top-left cell: (last row, last col)} and the covered cells."""
    ranges, covered = {}, set()
    for m in ws.merged_cells.ranges:
        ranges[(m.min_row, m.min_col)] = (m.max_row, m.max_col)
        for r in range(m.min_row, m.max_row + 1):
            for c in range(m.min_col, m.max_col + 1):
                if (r, c) != (m.min_row, m.min_col):
                    covered.add((r, c))
    return ranges, covered


def wrapped_need(ws, cell, ranges):
    """(lines, points the lines need, points the rows have, last row) of a wrapping text cell."""
    r2, c2 = ranges.get((cell.row, cell.column), (cell.row, cell.column))
    avail = sum(col_px(ws, c) for c in range(cell.column, c2 + 1)) - PADDING_PX
    have = sum(row_pt(ws, r) for r in range(cell.row, r2 + 1))
    lines = lines_of(unescape(str(cell.value)), avail, cell)
    return lines, lines * line_height_pt(cell), have, r2


def check_sheet(ws, cut):
    ranges, covered = merged_ranges(ws)
    checked = 0
    for row in ws.iter_rows():
        for cell in row:
            if cell.value is None or (cell.row, cell.column) in covered:
                continue
            r2, c2 = ranges.get((cell.row, cell.column), (cell.row, cell.column))
            avail = sum(col_px(ws, c) for c in range(cell.column, c2 + 1)) - PADDING_PX
            where = f"{ws.title}!{cell.coordinate}"
            checked += 1
            if isinstance(cell.value, (int, float)):
                text = money_text(cell.value, cell.number_format)
                if width_px(text, cell) > avail:
                    cut.append(f"{where}: the number {text} is wider than its cell")
                continue
            # openpyxl leaves the _x000D_ escape of a CR to its caller.
            text = unescape(str(cell.value))
            if cell.alignment.wrap_text:
                lines, need, have, _ = wrapped_need(ws, cell, ranges)
                if need > have + 0.01:
                    cut.append(f"{where}: {lines} lines need {need:.1f} pt, the row has {have:.1f} pt")
                continue
            longest = max(width_px(p, cell) for p in text.replace("\r\n", "\n").split("\n"))
            spills = (cell.row, cell.column) not in ranges and \
                ws.cell(row=cell.row, column=cell.column + 1).value is None
            if longest > avail and not spills:
                cut.append(f"{where}: one line of {longest:.0f} px in {avail} px")
    return checked


def print_scale(ws):
    """Percent at which a sheet printed one page wide comes out. LibreOffice turns a column's width
    in characters into length with the digit of the workbook's default font as it renders it
    (Carlito's for Calibri 11: 7.43 px, not Excel's 7), so the columns print wider than Excel's."""
    setup = ws.page_setup
    if not ws.sheet_properties.pageSetUpPr or not ws.sheet_properties.pageSetUpPr.fitToPage:
        return None
    if setup.fitToWidth not in (1, "1", None):
        return None
    paper = 297 if setup.orientation == "landscape" else 210
    m = ws.page_margins
    printable = paper - (m.left + m.right) * 25.4
    digit = font("Calibri", False).getlength("0") / 1000 * 11 * PX_PER_PT
    used = sum(col_px(ws, c) / 7 * digit for c in range(1, ws.max_column + 1)) * 25.4 / 96
    return round(min(1.0, printable / used) * 100, 1)


def main():
    wb = openpyxl.load_workbook(open(sys.argv[1], "rb"))
    cut, scales, checked = [], {}, 0
    for ws in wb.worksheets:
        checked += check_sheet(ws, cut)
        scale = print_scale(ws)
        if scale is not None:
            scales[ws.title] = scale
    json.dump({"checked": checked, "cut": cut, "scales": scales}, sys.stdout, ensure_ascii=False)


if __name__ == "__main__":
    main()
