// Copying template sheets into an output workbook, read back by openpyxl and LibreOffice.

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "Workbook.h"
#include "XlsxTestTools.h"

using namespace xlsx;

namespace {

// Everything the tests look at in a saved book, as openpyxl sees it.
const char* kDescribe = R"PY(
import json, sys, zipfile, openpyxl
from xml.etree import ElementTree as ET
wb = openpyxl.load_workbook(sys.argv[1])
raw = ET.fromstring(zipfile.ZipFile(sys.argv[1]).read("xl/workbook.xml"))
names = [[d.get("localSheetId"), d.get("name"), d.text] for d in raw.iter() if d.tag.endswith("}definedName")]
out = {"titles": wb.sheetnames, "sheets": {}, "definedNames": names}
for ws in wb:
    cells = {}
    for row in ws.iter_rows():
        for c in row:
            if c.value is not None:
                cells[c.coordinate] = [c.value if not isinstance(c.value, float) else c.value, c.data_type]
    d = ws.column_dimensions
    out["sheets"][ws.title] = {
        "merges": sorted(str(r) for r in ws.merged_cells.ranges),
        "widthA": d["A"].width, "widthC": d["C"].width,
        "height1": ws.row_dimensions[1].height, "height8": ws.row_dimensions[8].height,
        "printTitles": ws.print_title_rows, "printArea": ws.print_area,
        "footer": ws.oddFooter.center.text,
        "condFormats": sorted(str(cf.sqref) for cf in ws.conditional_formatting),
        "images": len(ws._images),
        "fitToPage": bool(ws.sheet_properties.pageSetUpPr and ws.sheet_properties.pageSetUpPr.fitToPage),
        "fitToWidth": ws.page_setup.fitToWidth, "fitToHeight": ws.page_setup.fitToHeight,
        "orientation": ws.page_setup.orientation,
        "tabColor": ws.sheet_properties.tabColor.rgb if ws.sheet_properties.tabColor else None,
        "rowBreaks": [b.id for b in ws.row_breaks.brk],
        "cells": cells,
        "fmtD6": ws["D6"].number_format, "borderA6": ws["A6"].border.left.style,
        "wrapC7": bool(ws["C7"].alignment.wrap_text), "boldA1": bool(ws["A1"].font.b),
        "sizeA1": ws["A1"].font.sz,
    }
print(json.dumps(out, ensure_ascii=False))
)PY";

// Each entry under "cells" is a pair of value and openpyxl type. kDescribe leaves out cells with
// no value, and Qt gives an undefined value for a missing key or index, so an absent cell reads as
// 0 or an empty string here instead of failing loudly.
QJsonValue cellValue(const QJsonObject& sheet, const char* ref) {
    return sheet["cells"][ref].toArray().at(0);
}
// The type tells a stored number ("n") from text ("s"), which the value alone may not show.
QString cellKind(const QJsonObject& sheet, const char* ref) {
    return sheet["cells"][ref].toArray().at(1).toString();
}

} // namespace

// Copies one template sheet twice, edits the copies differently and saves. The file is then read
// back by two independent programs, so a mistake shared by the library's own writer and reader
// would still show.
TEST(TemplateCopy, copiedSheetsCarryEverythingAndReadBackInOpenpyxlAndLibreOffice) {
    QTemporaryDir dir;
    const QString templatePath = dir.filePath("book.bhtmp"); // loaded whatever its extension
    makeTemplate(templatePath);
    Workbook tpl = Workbook::load(templatePath);

    Workbook out;
    // Styles come over before the first sheet copy; the bold, border, wrap and number format
    // checks further down depend on them reaching the output book.
    out.copyStylesFrom(tpl);
    ASSERT_EQ(tpl.sheetCount(), 2);
    const QString section = tpl.sheet(0).title();
    Sheet q1 = out.appendSheetCopy(tpl, 0, section + " стр.1");
    Sheet q2 = out.appendSheetCopy(tpl, 0, section + " стр.2");
    out.appendSheetCopy(tpl, 1, tpl.sheet(1).title());
    EXPECT_EQ(q1.text("A1"), "Книга учёта доходов");
    // Columns count from 0 and rows from 1, so (3, 5) is the cell D5.
    EXPECT_EQ(q1.number(3, 5), 1500.5);

    // Record rows below the first data row (5) take its formatting, as the books do.
    for (int i = 0; i < 3; ++i) {
        // Rows 5, 6 and 7 are written. Row 5 already holds template data, so D5 changes from
        // 1500.5 to 1234.56 in this copy.
        const int row = 5 + i;
        q1.setInteger(0, row, i + 1);
        q1.setText(1, row, "05.02.2024\r\nП/п 17");
        q1.setText(2, row, "Оплата <по договору> & \"счёт\"");
        q1.setNumber(3, row, 1234.56 + i);
        // Row 5 is the source of the formatting, so the loop body is skipped for it; rows 6 and 7
        // take the styles of A5 to E5.
        for (int c = 0; c < 5 && row > 5; ++c)
            q1.copyCellStyle(c, 5, c, row);
    }
    // The arguments are column, row, column, row, so this joins A8:C8, next to the total in D8.
    q1.merge(0, 8, 2, 8);
    q1.setText(0, 8, "Итого за квартал");
    q1.setNumber(3, 8, 3706.68);
    q1.setRowHeightPx(8, 60);
    // Changed in the second copy alone, to show that the two copies of one template sheet do not
    // share cells.
    q2.setText("A1", "Второй квартал");

    const QString outPath = dir.filePath("out.xlsx");
    out.save(outPath);
    EXPECT_EQ(auditPackage(outPath), QStringList());

    const QJsonObject book = pythonJson(kDescribe, {outPath});
    const QJsonArray titles = book["titles"].toArray();
    // Stops the test here if a sheet is missing, as the checks below look sheets up by position
    // and title.
    ASSERT_EQ(titles.size(), 3);
    EXPECT_EQ(titles[0].toString(), "Раздел I стр.1");
    EXPECT_EQ(titles[1].toString(), "Раздел I стр.2");
    EXPECT_EQ(titles[2].toString(), "Справка");

    // What came from the template must be the same in both copies, whatever was edited in the
    // first; the trace names the copy that failed.
    for (const char* title : {"Раздел I стр.1", "Раздел I стр.2"}) {
        SCOPED_TRACE(title);
        const QJsonObject s = book["sheets"][title].toObject();
        EXPECT_EQ(s["printTitles"].toString(), "3:4");
        EXPECT_EQ(s["footer"].toString(), "Страница &P из &N");
        EXPECT_EQ(s["condFormats"].toArray(), QJsonArray({"D5:E200"}));
        EXPECT_EQ(s["images"].toInt(), 1);
        EXPECT_TRUE(s["fitToPage"].toBool());
        EXPECT_EQ(s["fitToWidth"].toInt(), 1);
        // Zero leaves the number of pages down the sheet unlimited, while the width is held to one
        // page.
        EXPECT_EQ(s["fitToHeight"].toInt(), 0);
        EXPECT_EQ(s["orientation"].toString(), "landscape");
        EXPECT_EQ(s["tabColor"].toString(), "001072BA");
        EXPECT_EQ(s["rowBreaks"].toArray(), QJsonArray({30}));
        EXPECT_DOUBLE_EQ(s["widthA"].toDouble(), 6);
        EXPECT_DOUBLE_EQ(s["widthC"].toDouble(), 40);
        EXPECT_DOUBLE_EQ(s["height1"].toDouble(), 30);
        EXPECT_TRUE(s["boldA1"].toBool());
        EXPECT_DOUBLE_EQ(s["sizeA1"].toDouble(), 14);
        // The book is loaded without asking for cached results, so openpyxl returns the formula
        // text. F is column 5, which the loop filling the records never touches.
        EXPECT_EQ(cellValue(s, "F5").toString(), "=D5*2");
    }

    // Print titles and areas belong to each copy by position and name it by its new title.
    EXPECT_EQ(book["definedNames"].toArray(),
              QJsonArray({QJsonArray({"0", "_xlnm.Print_Titles", "'Раздел I стр.1'!3:4"}),
                          QJsonArray({"0", "_xlnm.Print_Area", "'Раздел I стр.1'!$A$1:$E$60"}),
                          QJsonArray({"1", "_xlnm.Print_Titles", "'Раздел I стр.2'!3:4"}),
                          QJsonArray({"1", "_xlnm.Print_Area", "'Раздел I стр.2'!$A$1:$E$60"})}));

    const QJsonObject s1 = book["sheets"]["Раздел I стр.1"].toObject();
    // The script sorts the ranges as text, which puts A8:C8 before B2:C2. The merge added after
    // copying stands beside the two from the template.
    EXPECT_EQ(s1["merges"].toArray(), QJsonArray({"A1:E1", "A8:C8", "B2:C2"}));
    // Set as 60 pixels but stored in points: 60 * 72 / 96 = 45.
    EXPECT_DOUBLE_EQ(s1["height8"].toDouble(), 45);
    EXPECT_EQ(cellValue(s1, "A6").toInt(), 2);
    EXPECT_EQ(cellKind(s1, "A6"), "n");
    // Row 7 is the pass with i = 2, so 1234.56 + 2. The comparison is exact, so the number must
    // come through its text form in the file unchanged.
    EXPECT_EQ(cellValue(s1, "D7").toDouble(), 1236.56);
    EXPECT_EQ(cellKind(s1, "D7"), "n");
    // openpyxl shows the file's own escape, which Excel reads back as CR.
    EXPECT_EQ(cellValue(s1, "B6").toString(), "05.02.2024_x000D_\nП/п 17");
    EXPECT_EQ(cellValue(s1, "C6").toString(), "Оплата <по договору> & \"счёт\"");
    EXPECT_EQ(cellKind(s1, "C6"), "s");
    // D6 got this format from D5 through copyCellStyle; A6 and C7 below check the border and
    // wrapping copied the same way.
    EXPECT_EQ(s1["fmtD6"].toString(), "#,##0.00");
    EXPECT_EQ(s1["borderA6"].toString(), "thin");
    EXPECT_TRUE(s1["wrapC7"].toBool());

    const QJsonObject s2 = book["sheets"]["Раздел I стр.2"].toObject();
    EXPECT_EQ(s2["merges"].toArray(), QJsonArray({"A1:E1", "B2:C2"}));
    EXPECT_EQ(cellValue(s2, "A1").toString(), "Второй квартал");
    // Still the template's number, although the first copy overwrote its own D5.
    EXPECT_EQ(cellValue(s2, "D5").toDouble(), 1500.5);
    // The script drops cells without a value, so this proves that no record leaked into the second
    // copy, not that A6 lacks formatting.
    EXPECT_FALSE(s2["cells"].toObject().contains("A6"));

    const QJsonObject ref = book["sheets"]["Справка"].toObject();
    EXPECT_EQ(cellValue(ref, "A2").toString(), "Справка к разделу I");
    EXPECT_EQ(cellValue(ref, "B2").toInt(), 42);
    // A sheet without print titles gives JSON null. A key missing from the output would be
    // undefined, not null, and fail here.
    EXPECT_TRUE(ref["printTitles"].isNull());

    // LibreOffice opens the book and sees every sheet with its values.
    const QString csvDir = dir.filePath("csv");
    QDir().mkpath(csvDir);
    // An empty string means success. The checks below rely on the export writing one file per
    // sheet, named from the workbook and the sheet title.
    EXPECT_EQ(convertWithLibreOffice(
                  outPath, "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,false,false,false,false,-1",
                  csvDir),
              QString());
    QFile first(csvDir + "/out-Раздел I стр.1.csv");
    ASSERT_TRUE(first.open(QIODevice::ReadOnly));
    const QString csv = QString::fromUtf8(first.readAll());
    EXPECT_TRUE(csv.contains("Книга учёта доходов")) << csv.toStdString();
    // D7 has the "#,##0.00" format, yet is looked for without a thousands separator: the export
    // has to give the bare value, not the displayed one.
    EXPECT_TRUE(csv.contains("1236.56")) << csv.toStdString();
    EXPECT_TRUE(csv.contains("Итого за квартал")) << csv.toStdString();
    EXPECT_TRUE(QFile::exists(csvDir + "/out-Справка.csv"));
}

// The same template goes through LibreOffice first, so the loader meets a package laid out by
// another writer, and the copies must still keep titles, areas, merges and images.
TEST(TemplateCopy, aTemplateSavedByLibreOfficeCopiesWithItsPrintTitlesAndImage) {
    QTemporaryDir dir;
    const QString made = dir.filePath("made.xlsx");
    makeTemplate(made);
    // The converted file keeps the name made.xlsx, so it needs a folder of its own to stay apart
    // from its source.
    const QString loDir = dir.filePath("lo");
    QDir().mkpath(loDir);
    ASSERT_EQ(convertWithLibreOffice(made, "xlsx:Calc MS Excel 2007 XML", loDir), QString());

    Workbook tpl = Workbook::load(loDir + "/made.xlsx");
    ASSERT_EQ(tpl.sheetCount(), 2);
    EXPECT_EQ(tpl.sheet(1).text("A2"), "Справка к разделу I"); // a shared text
    Workbook out;
    out.copyStylesFrom(tpl);
    Sheet a = out.appendSheetCopy(tpl, 0, "Раздел I");
    Sheet b = out.appendSheetCopy(tpl, 0, "раздел i"); // same title but for case: numbered
    EXPECT_EQ(b.title(), "раздел i (2)");
    a.setText(2, 6, "Новая запись");
    // Here the style is copied before the number is set, the reverse of the test above, so
    // setNumber must leave the cell's format in place.
    a.copyCellStyle(3, 5, 3, 6);
    a.setNumber(3, 6, 10.25);
    const QString outPath = dir.filePath("out.xlsx");
    out.save(outPath);
    EXPECT_EQ(auditPackage(outPath), QStringList());

    const QJsonObject book = pythonJson(kDescribe, {outPath});
    for (const char* title : {"Раздел I", "раздел i (2)"}) {
        SCOPED_TRACE(title);
        const QJsonObject s = book["sheets"][title].toObject();
        EXPECT_EQ(s["printTitles"].toString(), "3:4");
        // Compared as a list: toArray gives an empty array for a plain string, which would not
        // match.
        EXPECT_EQ(s["printArea"].toArray(), QJsonArray({"$A$1:$E$60"}));
        EXPECT_EQ(s["images"].toInt(), 1);
        EXPECT_EQ(s["merges"].toArray(), QJsonArray({"A1:E1", "B2:C2"}));
        EXPECT_EQ(cellValue(s, "A1").toString(), "Книга учёта доходов");
        EXPECT_TRUE(s["boldA1"].toBool());
    }
    // The names are read from the raw workbook.xml in file order, and the array comparison depends
    // on order. For each sheet the area comes before the titles here, the opposite of the test
    // above.
    EXPECT_EQ(book["definedNames"].toArray(),
              QJsonArray({QJsonArray({"0", "_xlnm.Print_Area", "'Раздел I'!$A$1:$E$60"}),
                          QJsonArray({"0", "_xlnm.Print_Titles", "'Раздел I'!3:4"}),
                          QJsonArray({"1", "_xlnm.Print_Area", "'раздел i (2)'!$A$1:$E$60"}),
                          QJsonArray({"1", "_xlnm.Print_Titles", "'раздел i (2)'!3:4"})}));
    const QJsonObject s = book["sheets"]["Раздел I"].toObject();
    EXPECT_EQ(cellValue(s, "C6").toString(), "Новая запись");
    EXPECT_EQ(cellValue(s, "D6").toDouble(), 10.25);
    EXPECT_EQ(s["fmtD6"].toString(), "#,##0.00");
}
