// Cell values, styles, merges and sizes written into a workbook made from nothing.

#include <cmath>
#include <limits>

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "Workbook.h"
#include "XlsxTestTools.h"

using namespace xlsx;

namespace {

// Builds small workbooks through Workbook and Sheet, saves them into a temporary folder and checks
// the result from several sides. After each save auditPackage must return an empty list, and then
// an openpyxl script run by pythonJson prints what another reader finds in the file. Some tests
// also load the bytes again with Workbook::fromBytes, so that writing and reading are compared
// with the values first given. Calls that take numbers instead of an address use a zero-based
// column and then a one-based row, so (1, 6) is B6. The script here leaves out cells without a
// value, so a missing key means an empty cell.
const char* kCells = R"PY(
import json, sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]
out = {}
for row in ws.iter_rows():
    for c in row:
        if c.value is not None:
            out[c.coordinate] = [c.value, c.data_type]
print(json.dumps(out, ensure_ascii=False))
)PY";

} // namespace

TEST(Cells, valuesKeepTheirKindsAndTextsInTheSavedFile) {
    struct Case {
        const char* ref;
        QString text;       // written as text
        const char* stored; // what the file holds, as openpyxl shows it (it leaves escapes as they are)
    };
    // A2 needs its carriage return escaped because XML parsers turn a raw CR LF into LF. A3 holds
    // text that already looks like an escape, so its first underscore is itself escaped as
    // _x005F_; otherwise a reader could turn _x0041_ into "A". The two characters ending A4 are
    // not allowed in XML 1.0 at all. A7 looks like a number but must stay a text.
    const Case texts[] = {
        {"A1", "Доходы", "Доходы"},
        {"A2", "12.01.2024\r\nП/п 5", "12.01.2024_x000D_\nП/п 5"},
        {"A3", "a _x0041_ b", "a _x005F_x0041_ b"},
        {"A4", QString("bell\x07") + QChar(0xFFFF), "bell_x0007__xFFFF_"},
        {"A5", "<&> \"'", "<&> \"'"},
        {"A6", "  с пробелами  ", "  с пробелами  "},
        {"A7", "1,5", "1,5"},
    };
    Workbook wb;
    Sheet s = wb.appendSheet("Данные");
    for (const Case& c : texts)
        s.setText(c.ref, c.text);
    // Too large for 32 bits but below 2^53, so the comparison as a double further down is still
    // exact.
    s.setInteger("B1", 1234567890123);
    s.setNumber("B2", 0.1);
    s.setNumber("B3", -2.5e-7);
    s.setNumber("B4", 123456789.123);
    // A cell has no numeric form for NaN; it must come out as the error value #NUM! with type "e",
    // not as a number.
    s.setNumber("B5", std::numeric_limits<double>::quiet_NaN());
    s.setInteger(1, 6, -42);
    // The register printout writes amounts as texts and marks them as numbers.
    const char* marked[][2] = {
        {"C1", "1500.50"}, {"C2", "-3.25"}, {"C3", "12.3.4"}, {"C4", ""}, {"C5", "1,5"}};
    // Row i + 1 pairs each text with its mark: i = 0 writes and marks C1. Marking turns only a
    // plain decimal with a point into a number: C1 and C2 become numeric, while "12.3.4" and "1,5"
    // stay texts.
    for (int i = 0; i < 5; ++i) {
        s.setText(marked[i][0], marked[i][1]);
        s.markAsNumber(2, i + 1);
    }

    QTemporaryDir dir;
    const QString path = dir.filePath("cells.xlsx");
    wb.save(path);
    EXPECT_EQ(auditPackage(path), QStringList());

    const QJsonObject cells = pythonJson(kCells, {path});
    for (const Case& c : texts) {
        SCOPED_TRACE(c.ref);
        EXPECT_EQ(cells[c.ref][0].toString(), QString::fromUtf8(c.stored));
        EXPECT_EQ(cells[c.ref][1].toString(), "s");
    }
    EXPECT_EQ(cells["B1"][0].toDouble(), 1234567890123.0);
    EXPECT_EQ(cells["B2"][0].toDouble(), 0.1);
    EXPECT_EQ(cells["B3"][0].toDouble(), -2.5e-7);
    EXPECT_EQ(cells["B4"][0].toDouble(), 123456789.123);
    EXPECT_EQ(cells["B5"][0].toString(), "#NUM!");
    EXPECT_EQ(cells["B5"][1].toString(), "e");
    EXPECT_EQ(cells["B6"][0].toInt(), -42);
    // B5 is absent here because its type is "e".
    for (const char* ref : {"B1", "B2", "B3", "B4", "B6", "C1", "C2"})
        EXPECT_EQ(cells[ref][1].toString(), "n") << ref;
    EXPECT_EQ(cells["C1"][0].toDouble(), 1500.5);
    EXPECT_EQ(cells["C2"][0].toDouble(), -3.25);
    EXPECT_EQ(cells["C3"][0].toString(), "12.3.4");
    // toString() gives an empty string for a JSON number, so this also proves that the mark left
    // C5 a text.
    EXPECT_EQ(cells["C5"][0].toString(), "1,5");

    // The layer reads its own file back to the texts and numbers it was given.
    Workbook back = Workbook::fromBytes(wb.toBytes(), "cells.xlsx");
    Sheet r = back.sheet(0);
    // Compared with the text given, not with the stored form: reading must undo the escapes, so A2
    // gets its CR LF back.
    for (const Case& c : texts)
        EXPECT_EQ(r.text(c.ref), c.text) << c.ref;
    EXPECT_EQ(r.text("B2"), "0.1");
    EXPECT_EQ(r.text("B1"), "1234567890123");
    EXPECT_EQ(r.number(1, 4), 123456789.123);
    EXPECT_EQ(r.number(2, 1), 1500.5);
    EXPECT_EQ(r.number(0, 7), 1.5); // a text read as a number in the user's locale
    // A text that is no number reads as 0, and so does a cell that was never written; neither
    // throws.
    EXPECT_EQ(r.number(0, 1), 0);
    EXPECT_EQ(r.number(5, 50), 0);
    EXPECT_EQ(r.text(5, 50), "");
}

TEST(Cells, writingInAnyOrderSavesRowsAndCellsAscending) {
    Workbook wb;
    Sheet s = wb.appendSheet("Порядок");
    s.setText("C5", "c5");
    s.setText("A5", "a5");
    s.setText("B3", "b3");
    s.setNumber("AA10", 1);
    s.setText("B1", "b1");
    s.setText("B5", "b5");
    s.setRowHeightPx(7, 20); // a row with a height and no cells
    // Both counts come from AA10: row 10, and column AA, which is 26 + 1 = 27.
    EXPECT_EQ(s.rowCount(), 10);
    EXPECT_EQ(s.colCount(), 27);
    s.setRowCount(40);
    EXPECT_EQ(s.rowCount(), 40);

    QTemporaryDir dir;
    const QString path = dir.filePath("order.xlsx");
    wb.save(path);
    EXPECT_EQ(auditPackage(path), QStringList()); // includes order and <dimension ref="B1:AA10">
    const QJsonObject cells = pythonJson(kCells, {path});
    // QJsonObject returns its keys sorted as strings, which is why AA10 precedes B1. This proves
    // which cells exist, not their order in the file; that is left to the audit.
    EXPECT_EQ(cells.keys(), QStringList({"A5", "AA10", "B1", "B3", "B5", "C5"}));
}

TEST(Styles, definedStylesAndOnePropertyChangesAreReusedAndReadBack) {
    Workbook wb;
    Sheet s = wb.appendSheet("Стили");
    StyleDef caption;
    caption.fontSize = 16;
    caption.bold = true;
    caption.hAlign = HAlign::Center;
    caption.vAlign = VAlign::Center;
    StyleDef cell;
    cell.fontSize = 12;
    cell.wrap = true;
    cell.thinBorders = true;
    const int captionXf = wb.addStyle(caption);
    const int cellXf = wb.addStyle(cell);
    // An equal definition must give the same index again, so repeated calls add no duplicate
    // formats.
    EXPECT_EQ(wb.addStyle(caption), captionXf);
    EXPECT_NE(captionXf, cellXf);

    s.setText("B2", "Список документов");
    s.setStyle(1, 2, captionXf);
    // The order matters: setStyle assigns a whole format, and setCellHAlign then derives a new one
    // from the format the cell has. Aligning first would lose the alignment to setStyle.
    for (int row = 6; row <= 7; ++row) {
        s.setStyle(1, row, cellXf);
        s.setStyle(2, row, cellXf);
        s.setText(1, row, "Поступление");
        s.setText(2, row, "1500.00");
        s.setCellHAlign(2, row, HAlign::Right);
        s.markAsNumber(2, row);
    }
    // B6 shares this format and must stay unbold, so the change has to give B7 another format and
    // not edit the shared one.
    s.setCellBold(1, 7, true);
    EXPECT_EQ(s.style(2, 6), s.style(2, 7)); // the right-aligned copy is made once, then found
    EXPECT_NE(s.style(2, 6), cellXf);
    s.setCellHAlign(3, 7, HAlign::Right); // an empty cell with the default format
    // Copies from B2 to B3, which has no text; the format of an empty cell must still reach the
    // file.
    s.copyCellStyle(1, 2, 1, 3);
    EXPECT_EQ(s.style(1, 3), captionXf);
    // A cell never touched reports index 0, the default format.
    EXPECT_EQ(s.style(5, 5), 0);
    EXPECT_ANY_THROW(s.setStyle(0, 1, 9999));

    QTemporaryDir dir;
    const QString path = dir.filePath("styles.xlsx");
    wb.save(path);
    EXPECT_EQ(auditPackage(path), QStringList());
    const QJsonObject st = pythonJson(R"PY(
import json, sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]
def d(c):
    c = ws[c]
    return {"size": c.font.sz, "bold": bool(c.font.b), "h": c.alignment.horizontal, "v": c.alignment.vertical,
            "wrap": bool(c.alignment.wrap_text), "border": [c.border.left.style, c.border.right.style,
            c.border.top.style, c.border.bottom.style], "kind": c.data_type}
print(json.dumps({c: d(c) for c in ["B2", "B3", "B6", "C6", "B7", "D7"]}))
)PY",
                                      {path});
    const QJsonArray thin({"thin", "thin", "thin", "thin"});
    EXPECT_EQ(st["B2"]["size"].toDouble(), 16);
    EXPECT_TRUE(st["B2"]["bold"].toBool());
    EXPECT_EQ(st["B2"]["h"].toString(), "center");
    EXPECT_EQ(st["B2"]["v"].toString(), "center");
    EXPECT_EQ(st["B3"]["size"].toDouble(), 16);
    EXPECT_EQ(st["B6"]["size"].toDouble(), 12);
    EXPECT_FALSE(st["B6"]["bold"].toBool());
    EXPECT_TRUE(st["B6"]["wrap"].toBool());
    EXPECT_EQ(st["B6"]["border"].toArray(), thin);
    // One property changed, the rest of the format kept.
    EXPECT_EQ(st["C6"]["h"].toString(), "right");
    EXPECT_TRUE(st["C6"]["wrap"].toBool());
    EXPECT_EQ(st["C6"]["size"].toDouble(), 12);
    EXPECT_EQ(st["C6"]["border"].toArray(), thin);
    EXPECT_EQ(st["C6"]["kind"].toString(), "n");
    EXPECT_TRUE(st["B7"]["bold"].toBool());
    EXPECT_EQ(st["B7"]["size"].toDouble(), 12);
    EXPECT_EQ(st["B7"]["border"].toArray(), thin);
    EXPECT_EQ(st["D7"]["h"].toString(), "right");
    EXPECT_EQ(st["D7"]["size"].toDouble(), 11);

    // A book made from nothing (no theme, no document properties) opens in LibreOffice too.
    ASSERT_EQ(convertWithLibreOffice(path, "csv:Text - txt - csv (StarCalc):44,34,76,1", dir.path()),
              QString());
    QFile csv(dir.filePath("styles.csv"));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(csv.readAll());
    EXPECT_TRUE(text.contains("Список документов")) << text.toStdString();
    // The missing quotes show that LibreOffice took the marked cell as a number: the text 1500.00
    // comes out as 1500.
    EXPECT_TRUE(text.contains("\"Поступление\",1500\n")) << text.toStdString();
}

TEST(Layout, mergesRowHeightsAndColumnWidths) {
    Workbook wb;
    Sheet s = wb.appendSheet("Разметка");
    s.merge(1, 2, 4, 2);
    s.merge(1, 2, 4, 2); // the same range again is no second range
    s.merge(0, 9, 0, 9); // a single cell is no merge
    s.merge(1, 3, 2, 4);
    s.merge(2, 4, 3, 5); // overlaps B3:C4, which gives way
    EXPECT_EQ(s.mergedRanges(), QStringList({"B2:E2", "C4:D5"}));

    // At 96 pixels per inch, 60 px is 60 * 72 / 96 = 45 pt.
    s.setRowHeightPx(3, 60);
    s.setRowHeightMm(4, 60 * 0.265); // the section total row of the books: 45.07 pt
    s.setColWidthMm(0, 10);
    s.setColWidthMm(1, 100);
    s.setColAutoFit(1, true);
    s.setColWidthMm(3, 60);
    // Before saving, the sheet gives back exactly the millimetres it was set to; the rounding to
    // file units shows only after reading the file again.
    EXPECT_DOUBLE_EQ(s.colWidthMm(0), 10);
    EXPECT_DOUBLE_EQ(s.colWidthMm(1), 100);
    // Column H was never sized: 64 / 96 * 25.4 = 16.93 mm.
    EXPECT_NEAR(s.colWidthMm(7), 16.93, 0.01); // Excel's default 64 px

    QTemporaryDir dir;
    const QString path = dir.filePath("layout.xlsx");
    wb.save(path);
    EXPECT_EQ(auditPackage(path), QStringList()); // the new <mergeCells> sits before <pageMargins>
    const QJsonObject lay = pythonJson(R"PY(
import json, sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]
cd = ws.column_dimensions
print(json.dumps({"merges": sorted(str(r) for r in ws.merged_cells.ranges),
                  "h3": ws.row_dimensions[3].height, "h4": ws.row_dimensions[4].height,
                  "wA": cd["A"].width, "wB": cd["B"].width, "wD": cd["D"].width,
                  "fitB": bool(cd["B"].bestFit), "customA": bool(cd["A"].customWidth)}))
)PY",
                                       {path});
    EXPECT_EQ(lay["merges"].toArray(), QJsonArray({"B2:E2", "C4:D5"}));
    EXPECT_DOUBLE_EQ(lay["h3"].toDouble(), 45);
    EXPECT_DOUBLE_EQ(lay["h4"].toDouble(), 45.07);
    // 10 mm = 37.8 px = 4.69 digits, stored with its padding as 1383/256 (Excel draws 38 px).
    EXPECT_DOUBLE_EQ(lay["wA"].toDouble(), 1383.0 / 256);
    // A width unit is one digit 7 px wide: 100 mm is 377.95 px, or 53.99 units. The tolerance
    // covers the rounding of the stored width.
    EXPECT_NEAR(lay["wB"].toDouble(), 100 / 25.4 * 96 / 7, 0.02);
    EXPECT_NEAR(lay["wD"].toDouble(), 60 / 25.4 * 96 / 7, 0.02);
    // Auto-fit was set after the width, and both must survive: the flag here and the 100 mm in wB.
    EXPECT_TRUE(lay["fitB"].toBool());
    EXPECT_TRUE(lay["customA"].toBool());

    // Reading the file back gives the widths to a tenth of a millimetre.
    Workbook back = Workbook::fromBytes(wb.toBytes(), "layout.xlsx");
    EXPECT_NEAR(back.sheet(0).colWidthMm(0), 10, 0.15);
    EXPECT_NEAR(back.sheet(0).colWidthMm(1), 100, 0.15);
}

// Writing is strict: columns run from 0 to 16383 (XFD), so 16384 is the first one outside, and
// rows start at 1. Reading is lenient, and an impossible address just gives an empty text.
TEST(Cells, addressesOutsideTheSheetThrow) {
    Workbook wb;
    Sheet s = wb.appendSheet("x");
    EXPECT_ANY_THROW(s.setText(-1, 1, "x"));
    EXPECT_ANY_THROW(s.setText(0, 0, "x"));
    EXPECT_ANY_THROW(s.setNumber(16384, 1, 1));
    EXPECT_ANY_THROW(s.setText("1A", "x"));
    EXPECT_ANY_THROW(wb.sheet(1));
    EXPECT_EQ(s.text(-5, -5), "");
}
