#!/usr/bin/python3
"""Builds the three book templates (XLSX under the extension .bhtmp) next to this script.

    /usr/bin/python3 templates/make_templates.py [output folder]

The program fills fixed cells of these sheets and grows section tables downward from a first data
row, copying that row's styles and (in section II) its merged column pairs. Every address marked
"filled by the program" below is read by the report code: moving one breaks the printed book.
The files are written byte-for-byte reproducibly, so a regeneration without changes leaves git clean.
"""

import io
import os
import sys
import zipfile

from openpyxl import Workbook
from openpyxl.styles import Alignment, Border, Font, Side
from openpyxl.utils import get_column_letter, range_boundaries
from openpyxl.worksheet.properties import PageSetupProperties

# Texts are measured as they print (tests/reports/check_row_fit.py): Liberation Serif, the metric
# twin of Times New Roman, read by FreeType.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "reports"))
import check_row_fit as textfit  # noqa: E402

FONT = "Times New Roman"
MONEY = "#,##0.00"
WHOLE = "0"
SHARE = "0.00"
FOOTER = "Страница &P из &N"
ORDER = "от 07.11.2023 № ЕА-7-3/816@"

THIN = Side(style="thin")
ALL = Border(left=THIN, right=THIN, top=THIN, bottom=THIN)


# ---------------------------------------------------------------------------------------------
# Cell helpers


def put(ws, rng, value=None, size=10, bold=False, h="left", v="center", wrap=False,
        border=None, fmt=None, indent=0):
    """Writes `value` into the top-left cell of `rng`, merges the range and styles every cell of it.

    border: None, "all" (every cell boxed), "box" (outline of the range), "bottom" (a line to
    fill in, under the range).
    """
    if ":" not in rng:
        rng = f"{rng}:{rng}"
    c1, r1, c2, r2 = range_boundaries(rng)
    if (c1, r1) != (c2, r2):
        ws.merge_cells(rng)
    for r in range(r1, r2 + 1):
        for c in range(c1, c2 + 1):
            cell = ws.cell(row=r, column=c)
            cell.font = Font(name=FONT, size=size, bold=bold)
            cell.alignment = Alignment(horizontal=h, vertical=v, wrap_text=wrap, indent=indent)
            if fmt:
                cell.number_format = fmt
            if border == "all":
                cell.border = ALL
            elif border == "box":
                cell.border = Border(left=THIN if c == c1 else None,
                                     right=THIN if c == c2 else None,
                                     top=THIN if r == r1 else None,
                                     bottom=THIN if r == r2 else None)
            elif border == "bottom" and r == r2:
                cell.border = Border(bottom=THIN)
    if value is not None:
        ws.cell(row=r1, column=c1).value = value


def col(i):
    return get_column_letter(i)


def widths(ws, sizes):
    for letters, width in sizes.items():
        ws.column_dimensions[letters].width = width


def heights(ws, sizes, scale=1.0):
    for row, height in sizes.items():
        ws.row_dimensions[row].height = round(height * scale, 2)


def page(ws, landscape, title_rows=None, footer=True, margins=(0.79, 0.39, 0.59, 0.59)):
    """A4, one page wide, as many pages tall as needed; the table head repeats on every page."""
    ws.page_setup.paperSize = ws.PAPERSIZE_A4
    ws.page_setup.orientation = "landscape" if landscape else "portrait"
    ws.page_setup.fitToWidth = 1
    ws.page_setup.fitToHeight = 0
    ws.sheet_properties.pageSetUpPr = PageSetupProperties(fitToPage=True)
    left, right, top, bottom = margins
    ws.page_margins.left, ws.page_margins.right = left, right
    ws.page_margins.top, ws.page_margins.bottom = top, bottom
    ws.page_margins.header, ws.page_margins.footer = 0.3, 0.3
    ws.print_options.horizontalCentered = True
    if title_rows:
        first, last = title_rows.split(":")
        ws.print_title_rows = f"${first}:${last}"
    if footer:
        ws.oddFooter.center.text = FOOTER
        ws.oddFooter.center.size = 9
    ws.sheet_view.showGridLines = False


def appendix(ws, last_col, first_col, number):
    """The order's appendix mark, top right, and the word "Форма" under it."""
    for row, text in enumerate((f"Приложение № {number}", "к приказу ФНС России", ORDER), 1):
        put(ws, f"{first_col}{row}:{last_col}{row}", text, size=9, h="right")
    put(ws, f"{first_col}4:{last_col}4", "Форма", size=9, h="right")


# ---------------------------------------------------------------------------------------------
# Section I: income and expenses (all three books)

REG_HEADS = ("№ п/п", "Дата и номер первичного документа", "Содержание операции")
INCOME_HEAD = "Доходы, учитываемые при исчислении налоговой базы"
EXPENSE_HEAD = "Расходы, учитываемые при исчислении налоговой базы"


def section_one(ws, heading, first_data_row, with_expenses):
    """Register table: the program writes A number, B "date\\r\\nnumber", C text, D income,
    E expenses from `first_data_row` on; total rows merge A:C and take C's style."""
    last = "E" if with_expenses else "D"
    widths(ws, {"A": 6.5, "B": 15, "C": 46 if with_expenses else 56, "D": 16, "E": 16})
    row = 1
    if heading:
        put(ws, f"A1:{last}1", heading, size=11, bold=True, h="center")
        heights(ws, {1: 24})
        row = 2
    group, head, numbers = row, row + 1, row + 2
    assert numbers + 1 == first_data_row
    put(ws, f"A{group}:C{group}", "Регистрация", h="center", border="all")
    put(ws, f"D{group}:{last}{group}", "Сумма", h="center", border="all")
    for i, text in enumerate(REG_HEADS):
        put(ws, f"{col(i + 1)}{head}", text, h="center", wrap=True, border="all")
    put(ws, f"D{head}", INCOME_HEAD, h="center", wrap=True, border="all")
    if with_expenses:
        put(ws, f"E{head}", EXPENSE_HEAD, h="center", wrap=True, border="all")
    heights(ws, {group: 16, head: 54, numbers: 14})
    for i in range(5 if with_expenses else 4):
        put(ws, f"{col(i + 1)}{numbers}", str(i + 1), size=9, h="center", border="all")
    r = first_data_row
    put(ws, f"A{r}", None, h="center", v="top", border="all", fmt=WHOLE)
    put(ws, f"B{r}", None, h="center", v="top", wrap=True, border="all")
    put(ws, f"C{r}", None, v="top", wrap=True, border="all")
    put(ws, f"D{r}", None, h="right", v="top", border="all", fmt=MONEY)
    if with_expenses:
        put(ws, f"E{r}", None, h="right", v="top", border="all", fmt=MONEY)
    page(ws, landscape=False, title_rows=f"{group}:{numbers}")


# ---------------------------------------------------------------------------------------------
# Section II: asset expenses (simplified and agricultural books)

SECTION_TWO_HEADING = (
    "II. Расчет расходов на приобретение (сооружение, изготовление), достройку, дооборудование, "
    "реконструкцию, модернизацию и техническое перевооружение основных средств, а также на "
    "приобретение (создание самим налогоплательщиком) нематериальных активов, учитываемых при "
    "исчислении налоговой базы по налогу")

# (column text, pair width, kind of the first data row's cell)
SECTION_TWO_USN = (
    # Wide enough for the total row's label to break between its words.
    ("№ п/п", 12, "number"),
    ("Наименование объекта основных средств или нематериальных активов", 14, "text"),
    ("Дата оплаты объекта основных средств или нематериальных активов", 8.5, "date"),
    ("Дата подачи документов на государственную регистрацию объектов основных средств", 9.5,
     "date"),
    ("Дата ввода в эксплуатацию объекта основных средств или нематериальных активов", 8.5,
     "date"),
    ("Первоначальная стоимость приобретенного (сооруженного, изготовленного) объекта основных "
     "средств или приобретенного (созданного самим налогоплательщиком) объекта нематериальных "
     "активов (руб.)", 11.5, "money"),
    ("Срок полезного использования объекта основных средств или нематериальных активов "
     "(количество лет)", 8.5, "number"),
    ("Остаточная стоимость объекта основных средств или нематериальных активов (руб.)", 10.5,
     "money"),
    ("Количество кварталов эксплуатации объекта основных средств или нематериальных активов в "
     "налоговом периоде", 8.5, "number"),
    ("Доля стоимости объекта основных средств или нематериальных активов, принимаемая в расходы "
     "за налоговый период (%)", 8.5, "share"),
    ("Доля стоимости объекта основных средств или нематериальных активов, принимаемая в расходы "
     "за каждый квартал налогового периода (%) (гр. 10 / гр. 9)", 8.5, "share"),
    ("Сумма расходов, учитываемая при исчислении налоговой базы (налога) за каждый квартал "
     "налогового периода (руб.) (гр. 6 (гр. 8) x гр. 11 / 100)", 10.5, "money"),
    ("Включено в расходы за отчетный (налоговый) период (руб.) (гр. 12 x гр. 9)", 10.5, "money"),
    ("Включено в расходы за предыдущие налоговые периоды применения упрощенной системы "
     "налогообложения (руб.)", 10.5, "money"),
    ("Оставшаяся часть расходов, подлежащая списанию в последующих налоговых периодах (руб.) "
     "(гр. 6 (гр. 8) - гр. 13 - гр. 14)", 10.5, "money"),
    ("Дата выбытия (реализации) объекта основных средств или нематериальных активов", 8.5,
     "date"),
)


def half_year_columns():
    """The agricultural tax spreads asset costs over half-years, not quarters."""
    out = list(SECTION_TWO_USN)
    swap = {
        8: "Количество полугодий эксплуатации объекта основных средств или нематериальных "
           "активов в налоговом периоде",
        10: "Доля стоимости объекта основных средств или нематериальных активов, принимаемая в "
            "расходы за каждое полугодие налогового периода (%) (гр. 10 / гр. 9)",
        11: "Сумма расходов, учитываемая при исчислении налоговой базы (налога) за каждое "
            "полугодие налогового периода (руб.) (гр. 6 (гр. 8) x гр. 11 / 100)",
        13: "Включено в расходы за предыдущие налоговые периоды (руб.)",
    }
    for i, text in swap.items():
        out[i] = (text,) + out[i][1:]
    return out


def section_two(ws, columns):
    """Sixteen columns, each a merged pair (A:B … AE:AF) from row 4 down; the program writes the
    period caption into A3 with A2's style and the asset rows from row 7 on."""
    put(ws, "A1:AF1", SECTION_TWO_HEADING, size=11, bold=True, h="center", wrap=True)
    put(ws, "A2:AF2", None, size=10, bold=True, h="center")
    put(ws, "A3:AF3", None, size=10, bold=True, h="center")
    heights(ws, {1: 44, 2: 6, 3: 18, 4: 64, 5: 64, 6: 13})
    for i, (text, width, kind) in enumerate(columns):
        a, b = col(2 * i + 1), col(2 * i + 2)
        ws.column_dimensions[a].width = width / 2
        ws.column_dimensions[b].width = width / 2
        put(ws, f"{a}4:{b}5", text, size=8, h="center", wrap=True, border="all")
        put(ws, f"{a}6:{b}6", str(i + 1), size=8, h="center", border="all")
        style = {
            "number": dict(h="center", fmt=WHOLE, wrap=True),
            "text": dict(h="left", wrap=True),
            "date": dict(h="center"),
            "money": dict(h="right", fmt=MONEY),
            "share": dict(h="right", fmt=SHARE),
        }[kind]
        put(ws, f"{a}7:{b}7", None, size=9, border="all", **style)
    page(ws, landscape=True, title_rows="4:6", margins=(0.59, 0.39, 0.59, 0.59))


# ---------------------------------------------------------------------------------------------
# Simplified system (УСН)


def usn_title(ws):
    # A..V: one box per character (INN, KPP); W..Y: spacing; Z..AE: the "Коды" box.
    widths(ws, {col(i): 3.4 for i in range(1, 23)})
    widths(ws, {"W": 2.5, "X": 2.5, "Y": 2.5})
    widths(ws, {col(i): 2.6 for i in range(26, 32)})
    appendix(ws, "AE", "Q", 2)
    put(ws, "A6:T6", "КНИГА", size=11, bold=True, h="center")
    put(ws, "A7:T8", "учета доходов и расходов организаций и индивидуальных предпринимателей, "
        "применяющих упрощенную систему налогообложения", size=11, bold=True, h="center",
        v="top", wrap=True)
    put(ws, "Z6:AE6", "Коды", size=9, h="center", border="all")
    put(ws, "U7:Y8", "Форма по ОКУД", size=9, h="right", indent=1)
    put(ws, "Z7:AE8", None, h="center", border="all")
    # Filled by the program: D9 the year; Z9, AB9, AD9 the date as year's two last digits,
    # month, day.
    put(ws, "A9:C9", "на", h="right")
    put(ws, "D9:F9", None, bold=True, h="center", border="bottom")
    put(ws, "G9:H9", "год", h="left")
    put(ws, "N9:Y9", "Дата (год, месяц, число)", size=9, h="right", indent=1)
    for rng in ("Z9:AA9", "AB9:AC9", "AD9:AE9"):
        put(ws, rng, None, h="center", border="all")
    # Filled by the program: M11 the name; Z14 the OKPO code.
    put(ws, "A11:L13", "Налогоплательщик (наименование организации/фамилия, имя, отчество "
        "индивидуального предпринимателя)", size=9, v="bottom", wrap=True)
    put(ws, "M11:AE13", None, v="bottom", wrap=True, border="bottom")
    put(ws, "Q14:Y14", "по ОКПО", size=9, h="right", indent=1)
    put(ws, "Z14:AE14", None, h="center", border="all")
    # Filled by the program: row 17 INN from A (ten boxes) and KPP from N (nine boxes) of an
    # organisation; row 20 the twelve INN boxes of a sole trader.
    put(ws, "A16:AE16", "Идентификационный номер налогоплательщика-организации/код причины "
        "постановки на учет в налоговом органе (ИНН/КПП)", size=9, v="bottom", wrap=True)
    for i in range(1, 11):
        put(ws, f"{col(i)}17", None, size=11, h="center", border="all")
    # Not merged: an INN longer than ten characters may still spill into K, L, M.
    put(ws, "L17", "/", size=11, h="center")
    for i in range(14, 23):
        put(ws, f"{col(i)}17", None, size=11, h="center", border="all")
    put(ws, "A19:AE19", "Идентификационный номер налогоплательщика - индивидуального "
        "предпринимателя (ИНН)", size=9, v="bottom", wrap=True)
    for i in range(1, 13):
        put(ws, f"{col(i)}20", None, size=11, h="center", border="all")
    # Filled by the program: I22 the object of taxation.
    put(ws, "A22:H22", "Объект налогообложения", h="left", v="bottom")
    put(ws, "I22:AE22", None, bold=True, h="center", v="bottom", border="bottom")
    put(ws, "I23:AE23", "(наименование выбранного объекта налогообложения в соответствии со "
        "статьей 346.14 Налогового кодекса Российской Федерации)", size=8, h="center",
        v="top", wrap=True)
    # Filled by the program: A30 the first bank line, A32, A33, … the following ones.
    put(ws, "A29:AE29", "Номера расчетных и иных счетов, открытых в учреждениях банков",
        v="bottom")
    put(ws, "A30:AE30", None, v="bottom", border="bottom")
    put(ws, "A31:AE31", "(номера расчетных и иных счетов и наименование соответствующих "
        "банков)", size=8, h="center", v="top")
    for r in (32, 33, 34):
        put(ws, f"A{r}:AE{r}", None, v="bottom", border="bottom")
    heights(ws, {5: 12, 6: 20, 7: 18, 8: 18, 9: 20, 10: 16, 11: 16, 12: 16, 13: 16, 14: 18,
                 15: 18, 16: 28, 17: 22, 18: 16, 19: 18, 20: 22, 21: 18, 22: 20, 23: 24,
                 24: 16, 25: 16, 26: 16, 27: 16, 28: 16, 29: 20, 30: 20, 31: 14, 32: 20,
                 33: 20, 34: 20})
    page(ws, landscape=False, footer=False)


def usn_reference(ws):
    """Справка к разделу I: amounts of lines 010, 020, 030 in E2, E3, E4, of 040 in E5 and of
    041 in E8 (each a merged block holding the line's text, code and amount)."""
    widths(ws, {"A": 30, "B": 20, "C": 20, "D": 11, "E": 18})
    put(ws, "A1:C1", "Справка к разделу I", size=11, bold=True, h="center")
    put(ws, "D1", "Код строки", h="center", wrap=True, border="all")
    put(ws, "E1", "Сумма", h="center", border="all")
    lines = (
        ("A2:C2", "Доходы", "D2", "E2", "010"),
        ("A3:C3", "Расходы", "D3", "E3", "020"),
        ("A4:C4", "Сумма разницы между суммой уплаченного минимального налога и суммой "
         "исчисленного в общем порядке налога за предыдущий налоговый период", "D4", "E4", "030"),
        ("A5:C7", "Итого получено:\n- доходов\n(код стр. 010 - код стр. 020 - код стр. 030)",
         "D5:D7", "E5:E7", "040"),
        ("A8:C9", "- убытков\n(код стр. 020 + код стр. 030 - код стр. 010)", "D8:D9", "E8:E9",
         "041"),
    )
    for text_rng, text, code_rng, sum_rng, code in lines:
        put(ws, text_rng, text, wrap=True, border="box")
        put(ws, code_rng, code, h="center", border="box")
        put(ws, sum_rng, None, h="right", border="box", fmt=MONEY)
    heights(ws, {1: 30, 2: 18, 3: 18, 4: 30, 5: 14, 6: 14, 7: 14, 8: 14, 9: 14})
    page(ws, landscape=False)


def usn_losses(ws):
    """Section III. The program appends "за год <year> года" to A1 on a new line; writes the
    earlier years' losses (year in B, amount in E) into rows 6, 8, … 24, lines 120–140 into
    E26–E28 and the losses carried forward into rows 31, 33, … 49."""
    # A:C hold the line texts together; on the year lines A is an indent, B the year, C "год".
    widths(ws, {"A": 8, "B": 7, "C": 51, "D": 11, "E": 20})
    put(ws, "A1:E1", "III. Расчет суммы убытка, уменьшающей налоговую базу по налогу, "
        "уплачиваемому в связи с применением упрощенной системы налогообложения", size=11,
        bold=True, h="center", wrap=True)
    put(ws, "A2:C2", "Наименование показателя", h="center", border="box")
    put(ws, "D2", "Код строки", h="center", wrap=True, border="all")
    put(ws, "E2", "Значение показателя", h="center", wrap=True, border="all")
    put(ws, "A3:C3", "1", size=9, h="center", border="box")
    put(ws, "D3", "2", size=9, h="center", border="all")
    put(ws, "E3", "3", size=9, h="center", border="all")

    def line(row, text, code, rows=1):
        last = row + rows - 1
        put(ws, f"A{row}:C{last}", text, wrap=True, border="box")
        put(ws, f"D{row}:D{last}", code, h="center", border="box")
        put(ws, f"E{row}:E{last}", None, h="right", border="box", fmt=MONEY)

    def years(first, first_code):
        # One line per earlier year, two rows tall: "20__ год", the year written over "20__".
        for k in range(10):
            r = first + 2 * k
            put(ws, f"A{r}:A{r + 1}", None, border="box")
            ws[f"A{r}"].border = Border(left=THIN, top=THIN)
            ws[f"A{r + 1}"].border = Border(left=THIN, bottom=THIN)
            put(ws, f"B{r}:B{r + 1}", "20__", h="right")  # the program writes the year here
            put(ws, f"C{r}:C{r + 1}", "год", h="left")
            for rr in (r, r + 1):
                ws[f"B{rr}"].border = Border(top=THIN if rr == r else None,
                                             bottom=THIN if rr > r else None)
                ws[f"C{rr}"].border = Border(right=THIN, top=THIN if rr == r else None,
                                             bottom=THIN if rr > r else None)
            put(ws, f"D{r}:D{r + 1}", f"{first_code + 10 * k:03d}", h="center", border="box")
            put(ws, f"E{r}:E{r + 1}", None, h="right", border="box", fmt=MONEY)

    line(4, "Сумма убытков, полученных по итогам предыдущих налоговых периодов, которые не были "
         "перенесены на начало истекшего налогового периода - всего", "010")
    line(5, "в том числе за:", None)
    years(6, 20)
    line(26, "Налоговая база за истекший налоговый период, которая может быть уменьшена на "
         "убытки прошлых налоговых периодов", "120")
    line(27, "Сумма убытков, на которую налогоплательщик фактически уменьшил налоговую базу за "
         "истекший налоговый период (в пределах суммы убытков, указанных по стр. 010)", "130")
    line(28, "Сумма убытка за истекший налоговый период", "140")
    line(29, "Остаток убытков, которые налогоплательщик вправе перенести на будущее - всего",
         "150")
    line(30, "в том числе за:", None)
    years(31, 160)
    heights(ws, {1: 50, 2: 30, 3: 13, 4: 28, 5: 15, 26: 28, 27: 28, 28: 15, 29: 28, 30: 15})
    for r in list(range(6, 26)) + list(range(31, 51)):
        ws.row_dimensions[r].height = 10
    page(ws, landscape=False)


TRADE_FEE_HEADING = (
    "IV. Сумма торгового сбора, уменьшающая сумму налога, уплачиваемого в связи с применением "
    "упрощенной системы налогообложения (авансовых платежей по налогу), исчисленного по объекту "
    "налогообложения от вида предпринимательской деятельности, в отношении которого установлен "
    "торговый сбор")


def usn_trade_fees(ws):
    """The program appends the period to A1 on a new line and lists payments from row 4: A number,
    B date and document, C period, D amount; total rows merge A:C."""
    widths(ws, {"A": 6.5, "B": 22, "C": 48, "D": 20})
    put(ws, "A1:D1", TRADE_FEE_HEADING, size=11, bold=True, h="center", wrap=True)
    heads = ("№ п/п", "Дата и номер первичного документа",
             "Период, за который произведена уплата торгового сбора",
             "Сумма уплаченного торгового сбора")
    for i, text in enumerate(heads):
        put(ws, f"{col(i + 1)}2", text, h="center", wrap=True, border="all")
        put(ws, f"{col(i + 1)}3", str(i + 1), size=9, h="center", border="all")
    put(ws, "A4", None, h="center", v="top", border="all", fmt=WHOLE)
    put(ws, "B4", None, h="center", v="top", wrap=True, border="all")
    put(ws, "C4", None, v="top", wrap=True, border="all")
    put(ws, "D4", None, h="right", v="top", border="all", fmt=MONEY)
    heights(ws, {1: 80, 2: 30, 3: 13})
    page(ws, landscape=False, title_rows="2:3")


def make_usn():
    wb = Workbook()
    title = wb.active
    title.title = "Титул"
    usn_title(title)
    section_one(wb.create_sheet("Раздел I"), "I. Доходы и расходы", 5, True)
    usn_reference(wb.create_sheet("Справка к разд. I"))
    section_two(wb.create_sheet("Раздел II"), SECTION_TWO_USN)
    usn_losses(wb.create_sheet("Раздел III"))
    usn_trade_fees(wb.create_sheet("Раздел IV"))
    return wb


# ---------------------------------------------------------------------------------------------
# Agricultural tax (ЕСХН) and patent (ПСН): title pages on a grid of 64 narrow columns, each
# character box two columns wide (the program writes the INN into A, C, E, …).


def narrow_grid(ws):
    widths(ws, {col(i): 1.55 for i in range(1, 65)})


def codes_box(ws, top):
    """"Коды" box on the right: header at `top`, then ОКУД, the date (BB year, BG month, BJ day)
    and ОКПО (BB), all filled by the program except ОКУД."""
    put(ws, f"BB{top}:BL{top}", "Коды", size=9, h="center", border="all")
    put(ws, f"AQ{top + 1}:BA{top + 1}", "Форма по ОКУД", size=9, h="right", indent=1)
    put(ws, f"BB{top + 1}:BL{top + 1}", None, h="center", border="all")
    put(ws, f"AL{top + 2}:BA{top + 2}", "Дата (год, месяц, число)", size=9, h="right",
        indent=1)
    for rng in (f"BB{top + 2}:BF{top + 2}", f"BG{top + 2}:BI{top + 2}",
                f"BJ{top + 2}:BL{top + 2}"):
        put(ws, rng, None, h="center", border="all")
    put(ws, f"AQ{top + 3}:BA{top + 3}", "по ОКПО", size=9, h="right", indent=1)
    put(ws, f"BB{top + 3}:BL{top + 3}", None, h="center", border="all")
    # The year of the book: "на" … "год" round the program's H cell, same row as the date.
    put(ws, f"C{top + 2}:G{top + 2}", "на", h="right")
    put(ws, f"H{top + 2}:M{top + 2}", None, bold=True, h="center", border="bottom")
    put(ws, f"N{top + 2}:Q{top + 2}", "год", h="left")


def inn_boxes(ws, row):
    for i in range(12):
        put(ws, f"{col(2 * i + 1)}{row}:{col(2 * i + 2)}{row}", None, size=11, h="center",
            border="all")


def bank_block(ws, first_line):
    """Bank lines: the program writes the first into A`first_line` and further ones from two rows
    below it, keeping the caption row between."""
    put(ws, f"A{first_line - 1}:BL{first_line - 1}",
        "Номера расчетных и иных счетов, открытых в учреждениях банков", v="bottom")
    put(ws, f"A{first_line}:BL{first_line}", None, v="bottom", border="bottom")
    put(ws, f"A{first_line + 1}:BL{first_line + 1}", "(номера расчетных и иных счетов и "
        "наименование соответствующих банков)", size=8, h="center", v="top")
    for r in range(first_line + 2, first_line + 5):
        put(ws, f"A{r}:BL{r}", None, v="bottom", border="bottom")
    heights(ws, {first_line - 1: 20, first_line: 20, first_line + 1: 14, first_line + 2: 20,
                 first_line + 3: 20, first_line + 4: 20})


def esn_title(ws):
    narrow_grid(ws)
    appendix(ws, "BL", "AK", 1)
    put(ws, "A9:AX9", "КНИГА", size=11, bold=True, h="center")
    for r, text in enumerate((
            "УЧЕТА ДОХОДОВ И РАСХОДОВ ИНДИВИДУАЛЬНЫХ ПРЕДПРИНИМАТЕЛЕЙ,",
            "ПРИМЕНЯЮЩИХ СИСТЕМУ НАЛОГООБЛОЖЕНИЯ",
            "ДЛЯ СЕЛЬСКОХОЗЯЙСТВЕННЫХ ТОВАРОПРОИЗВОДИТЕЛЕЙ",
            "(ЕДИНЫЙ СЕЛЬСКОХОЗЯЙСТВЕННЫЙ НАЛОГ)"), 10):
        put(ws, f"A{r}:AX{r}", text, size=10, bold=True, h="center")
    # Filled by the program: H16 the year, BB16/BG16/BJ16 the date, BB17 OKPO.
    codes_box(ws, 14)
    # Filled by the program: U19 the sole trader's name.
    put(ws, "A19:T19", "Фамилия, имя, отчество", v="bottom")
    put(ws, "A20:T20", "индивидуального предпринимателя", v="top")
    put(ws, "U19:BL20", None, v="bottom", wrap=True, border="bottom")
    # Filled by the program: row 25 the INN, one character per two-column box.
    put(ws, "A23:BL23", "Идентификационный номер налогоплательщика -", v="bottom")
    put(ws, "A24:BL24", "индивидуального предпринимателя (ИНН)", v="bottom")
    inn_boxes(ws, 25)
    # Filled by the program: A31 the first bank line, A33, A34, … the following ones.
    bank_block(ws, 31)
    heights(ws, {5: 8, 6: 8, 7: 8, 8: 8, 9: 18, 10: 14, 11: 14, 12: 14, 13: 14, 14: 14, 15: 15,
                 16: 18, 17: 16, 18: 12, 19: 16, 20: 16, 21: 12, 22: 12, 23: 14, 24: 14,
                 25: 20, 26: 12, 27: 12, 28: 12, 29: 12}, scale=1.3)
    page(ws, landscape=False, footer=False)


def make_esn():
    wb = Workbook()
    title = wb.active
    title.title = "Титул"
    esn_title(title)
    section_one(wb.create_sheet("Раздел I"), "I. Доходы и расходы", 5, True)
    section_two(wb.create_sheet("Раздел II"), half_year_columns())
    return wb


def psn_title(ws):
    narrow_grid(ws)
    appendix(ws, "BL", "AK", 3)
    put(ws, "A9:AX9", "КНИГА", size=11, bold=True, h="center")
    put(ws, "A10:AX10", "учета доходов индивидуальных предпринимателей,", size=11, bold=True,
        h="center")
    put(ws, "A11:AX11", "применяющих патентную систему налогообложения", size=11, bold=True,
        h="center")
    # Filled by the program: H15 the year, BB15/BG15/BJ15 the date, BB16 OKPO.
    codes_box(ws, 13)
    # Filled by the program: U18 the sole trader's name.
    put(ws, "A18:T19", "Налогоплательщик (фамилия, имя, отчество индивидуального "
        "предпринимателя)", size=9, v="bottom", wrap=True)
    put(ws, "U18:BL19", None, v="bottom", wrap=True, border="bottom")
    # Filled by the program: row 24 the INN, one character per two-column box.
    put(ws, "A22:BL23", "Идентификационный номер налогоплательщика - индивидуального "
        "предпринимателя (ИНН)", size=9, v="bottom", wrap=True)
    inn_boxes(ws, 24)
    # Filled by the program: Q27 the patent number, O32 its term.
    put(ws, "A27:P27", "Номер патента на право применения патентной системы налогообложения",
        size=9, v="bottom", wrap=True)
    put(ws, "Q27:BL27", None, bold=True, h="center", v="bottom", border="bottom")
    put(ws, "A32:N32", "Срок действия патента", v="bottom")
    put(ws, "O32:BL32", None, h="left", v="bottom", border="bottom")
    # Filled by the program: A39 the first bank line, A41, A42, … the following ones.
    bank_block(ws, 39)
    heights(ws, {5: 8, 6: 8, 7: 8, 8: 8, 9: 18, 10: 15, 11: 15, 12: 6, 13: 14, 14: 15, 15: 18,
                 16: 16, 17: 12, 18: 16, 19: 16, 20: 12, 21: 8, 22: 12, 23: 12, 24: 20,
                 25: 12, 26: 12, 27: 38, 28: 8, 29: 8, 30: 8, 31: 8, 32: 18, 33: 12, 34: 12,
                 35: 12, 36: 12, 37: 12}, scale=1.25)
    page(ws, landscape=False, footer=False)


def make_psn():
    wb = Workbook()
    title = wb.active
    title.title = "Титул"
    psn_title(title)
    section_one(wb.create_sheet("Раздел I"), "I. Доходы", 5, False)
    return wb


# ---------------------------------------------------------------------------------------------
# The cells the report code writes, checked against what was built


def _every(first, count, step, row):
    start = first - 1
    return [f"{col(start + 1 + i * step)}{row}" for i in range(count)]


WRITTEN = {
    "kudir2024usn.bhtmp": {
        "titles": ["Титул", "Раздел I", "Справка к разд. I", "Раздел II", "Раздел III",
                   "Раздел IV"],
        0: ["D9", "Z9", "AB9", "AD9", "M11", "Z14", "I22", "A30", "A32", "A33", "A34"]
           + _every(1, 12, 1, 17) + _every(14, 9, 1, 17) + _every(1, 12, 1, 20),
        1: ["A5", "B5", "C5", "D5", "E5"],
        2: ["E2", "E3", "E4", "E5", "E8"],
        3: ["A2", "A3"] + _every(1, 16, 2, 7),
        4: ["A1", "E26", "E27", "E28"]
           + [f"{c}{r}" for r in list(range(6, 25, 2)) + list(range(31, 50, 2)) for c in "BE"],
        5: ["A1", "A4", "B4", "C4", "D4"],
    },
    "kudir2024esn.bhtmp": {
        "titles": ["Титул", "Раздел I", "Раздел II"],
        0: ["H16", "BB16", "BG16", "BJ16", "U19", "BB17", "A31", "A33", "A34"]
           + _every(1, 12, 2, 25),
        1: ["A5", "B5", "C5", "D5", "E5"],
        2: ["A2", "A3"] + _every(1, 16, 2, 7),
    },
    "kudir2024psn.bhtmp": {
        "titles": ["Титул", "Раздел I"],
        0: ["H15", "BB15", "BG15", "BJ15", "U18", "BB16", "Q27", "O32", "A39", "A41", "A42"]
           + _every(1, 12, 2, 24),
        1: ["A5", "B5", "C5", "D5"],
    },
}

# Sheets whose first data row the program copies: (sheet, first data row, last column).
DATA_ROWS = {
    "kudir2024usn.bhtmp": [(1, 5, 5), (3, 7, 32), (5, 4, 4)],
    "kudir2024esn.bhtmp": [(1, 5, 5), (2, 7, 32)],
    "kudir2024psn.bhtmp": [(1, 5, 4)],
}


def check(name, wb):
    """A written cell hidden inside a merged range, or a first data row without its frame, would
    print wrong without any error: refuse to save such a template."""
    written = WRITTEN[name]
    assert wb.sheetnames == written["titles"], wb.sheetnames
    for index, cells in written.items():
        if index == "titles":
            continue
        ws = wb.worksheets[index]
        for ref in cells:
            for m in ws.merged_cells.ranges:
                if ref in m and ref != m.coord.split(":")[0]:
                    raise AssertionError(f"{name} {ws.title}!{ref} lies inside {m.coord}")
    for index, row, last in DATA_ROWS[name]:
        ws = wb.worksheets[index]
        for c in range(1, last + 1):
            cell = ws.cell(row=row, column=c)
            b = cell.border
            assert all(s is not None and s.style == "thin"
                       for s in (b.left, b.right, b.top, b.bottom)), f"{ws.title}!{cell.coordinate}"
            assert ws.cell(row=row + 1, column=c).value is None
        if last == 32:
            pairs = {m.coord for m in ws.merged_cells.ranges if m.min_row == row}
            assert pairs == {f"{col(2 * i + 1)}{row}:{col(2 * i + 2)}{row}" for i in range(16)}


# ---------------------------------------------------------------------------------------------
# Row heights


def fit_heights(wb):
    """Every wrapping text gets the height its lines need, with a little air: the last row of its
    range grows by what is missing. Rows that already have room keep their height."""
    for ws in wb.worksheets:
        ranges, covered = textfit.merged_ranges(ws)
        for row in ws.iter_rows():
            for cell in row:
                if (not isinstance(cell.value, str) or (cell.row, cell.column) in covered
                        or not cell.alignment.wrap_text):
                    continue
                lines, need, have, last = textfit.wrapped_need(ws, cell, ranges)
                need = need * 1.08 + 2
                if need > have:
                    height = textfit.row_pt(ws, last) + need - have
                    ws.row_dimensions[last].height = round(height + 0.5)


# ---------------------------------------------------------------------------------------------
# Saving


CORE_XML = (
    '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
    '<cp:coreProperties '
    'xmlns:cp="http://schemas.openxmlformats.org/package/2006/metadata/core-properties" '
    'xmlns:dc="http://purl.org/dc/elements/1.1/" xmlns:dcterms="http://purl.org/dc/terms/" '
    'xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">'
    '<dc:creator>Бухтон</dc:creator><cp:lastModifiedBy>Бухтон</cp:lastModifiedBy>'
    '<dcterms:created xsi:type="dcterms:W3CDTF">2024-01-01T00:00:00Z</dcterms:created>'
    '<dcterms:modified xsi:type="dcterms:W3CDTF">2024-01-01T00:00:00Z</dcterms:modified>'
    '</cp:coreProperties>')


def reproducible_bytes(wb):
    """XLSX bytes that depend only on the content: fixed document times and zip entry times."""
    raw = io.BytesIO()
    wb.save(raw)
    out = io.BytesIO()
    with zipfile.ZipFile(raw) as src, zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as dst:
        for info in src.infolist():
            data = src.read(info.filename)
            if info.filename == "docProps/core.xml":
                # openpyxl stamps the save time into dcterms:modified whatever was set.
                data = CORE_XML.encode("utf-8")
            entry = zipfile.ZipInfo(info.filename, date_time=(2024, 1, 1, 0, 0, 0))
            entry.compress_type = zipfile.ZIP_DEFLATED
            entry.external_attr = 0o644 << 16
            dst.writestr(entry, data)
    return out.getvalue()


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    os.makedirs(folder, exist_ok=True)
    for name, build in (("kudir2024usn.bhtmp", make_usn), ("kudir2024esn.bhtmp", make_esn),
                        ("kudir2024psn.bhtmp", make_psn)):
        wb = build()
        fit_heights(wb)
        check(name, wb)
        path = os.path.join(folder, name)
        with open(path, "wb") as f:
            f.write(reproducible_bytes(wb))
        print(path)


if __name__ == "__main__":
    main()
