/*
 * Drives external programs so that tests can create, inspect and convert workbook files without
 * relying on the code under test. The Python helpers form a chain: a script's text and arguments
 * go to an interpreter process, its standard output comes back as text, and that text is parsed as
 * JSON where a structured answer is wanted. Python failures are recorded as non-fatal gtest
 * failures and an empty value is returned, so the calling test carries on. The LibreOffice
 * conversion records nothing and reports through its return value instead. No state is kept
 * between calls.
 */
#include "XlsxTestTools.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// With `-c`, Python puts "-c" itself in sys.argv[0], so the first entry of `args` reaches the
// script as sys.argv[1].
QString runPython(const QString& script, const QStringList& args) {
    QProcess p;
    p.start(BUKHTON_PYTHON, QStringList{"-c", script} + args);
    // The limit is in milliseconds, two minutes. The wait also returns false when the interpreter
    // could not be started, so this message covers that case too. A process still running is
    // killed when `p` is destroyed.
    if (!p.waitForFinished(120000)) {
        ADD_FAILURE() << "python did not finish";
        return {};
    }
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    // The exit code means something only after a normal exit, so a crash is tested separately. An
    // uncaught Python exception exits with code 1, and its traceback is on standard error, which
    // is why both streams go into the message.
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        ADD_FAILURE() << "python failed:\n" << p.readAllStandardError().toStdString() << out.toStdString();
        return {};
    }
    return out;
}

QJsonObject pythonJson(const QString& script, const QStringList& args) {
    const QString out = runPython(script, args);
    QJsonParseError err;
    // If the script failed, `out` is empty and parsing fails as well, so one broken script records
    // two failures. The first one holds the cause.
    const QJsonDocument doc = QJsonDocument::fromJson(out.toUtf8(), &err);
    EXPECT_TRUE(doc.isObject()) << err.errorString().toStdString() << "\n" << out.toStdString();
    // Gives an empty object when the text was not a JSON object, so callers can look up keys
    // without a check.
    return doc.object();
}

// Unlike the Python helpers this leaves the current test untouched on failure; the caller has to
// check that the returned text is empty.
QString convertWithLibreOffice(const QString& file, const QString& filter, const QString& outDir) {
    // Declared before the process so that it is destroyed after it: the profile directory is
    // removed only once soffice has ended or been killed.
    QTemporaryDir home;
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home.path());
    p.setProcessEnvironment(env);
    // Merging standard error into standard output lets the single readAll() below return
    // everything the converter said.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start("soffice", {"--headless", "--norestore", "--convert-to", filter, "--outdir", outDir, file});
    if (!p.waitForFinished(300000)) return "soffice did not finish";
    const QString log = QString::fromUtf8(p.readAll());
    // A silent failure gets a fixed text, because an empty result would read as success.
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return log.isEmpty() ? "soffice failed" : log;
    return {};
}

// An empty list alone does not prove a good workbook: a script that raises, for instance on a
// main-namespace worksheet child absent from ORDER, also gives one, but the test is then already
// marked failed.
QStringList auditPackage(const QString& file) {
    // The PY delimiter is needed because the script contains a parenthesis followed by a quote,
    // which would end a plain raw string. Relationship targets resolve against the folder above
    // `_rels`: "worksheets/sheet1.xml" in "xl/_rels/workbook.xml.rels" becomes
    // "xl/worksheets/sheet1.xml". ref() reads column letters in base 26 with A as 1, so "AB12"
    // gives (28, 12). Merge bounds are inclusive, so A1:B2 and B2:C3 overlap in B2. The dimension
    // is compared with the cells present, styled empty ones included, and is skipped when the
    // sheet has no cells or no such element.
    const QJsonObject r = pythonJson(R"PY(
import json, posixpath, re, sys, zipfile
from xml.etree import ElementTree as ET

M = "{http://schemas.openxmlformats.org/spreadsheetml/2006/main}"
ORDER = ["sheetPr", "dimension", "sheetViews", "sheetFormatPr", "cols", "sheetData", "sheetCalcPr",
         "sheetProtection", "protectedRanges", "scenarios", "autoFilter", "sortState", "dataConsolidate",
         "customSheetViews", "mergeCells", "phoneticPr", "conditionalFormatting", "dataValidations",
         "hyperlinks", "printOptions", "pageMargins", "pageSetup", "headerFooter", "rowBreaks", "colBreaks",
         "customProperties", "cellWatches", "ignoredErrors", "smartTags", "drawing", "legacyDrawing",
         "legacyDrawingHF", "picture", "oleObjects", "controls", "webPublishItems", "tableParts", "extLst"]

def ref(text):
    m = re.fullmatch(r"([A-Z]+)(\d+)", text)
    col = 0
    for ch in m.group(1):
        col = col * 26 + ord(ch) - 64
    return col, int(m.group(2))

z = zipfile.ZipFile(sys.argv[1])
names = set(z.namelist())
problems = []
ct = ET.fromstring(z.read("[Content_Types].xml"))
defaults = {e.get("Extension").lower() for e in ct if e.tag.endswith("Default")}
overrides = {e.get("PartName").lstrip("/") for e in ct if e.tag.endswith("Override")}
for n in names - {"[Content_Types].xml"}:
    if n not in overrides and n.rsplit(".", 1)[-1].lower() not in defaults:
        problems.append("no content type: " + n)
problems += ["override without part: " + p for p in overrides - names]
for n in names:
    if n.endswith(".rels"):
        base = posixpath.dirname(posixpath.dirname(n))
        for r in ET.fromstring(z.read(n)):
            t = r.get("Target")
            if r.get("TargetMode") == "External":
                continue
            path = t.lstrip("/") if t.startswith("/") else posixpath.normpath(posixpath.join(base, t))
            if path not in names:
                problems.append("dangling %s -> %s" % (n, t))
if any("calcchain" in n.lower() for n in names):
    problems.append("calcChain present")
office = [r.get("Target") for r in ET.fromstring(z.read("_rels/.rels")) if r.get("Type").endswith("/officeDocument")]
wb = ET.fromstring(z.read(office[0].lstrip("/")))
titles = [s.get("name") for s in wb.iter(M + "sheet")]
if len({t.lower() for t in titles}) != len(titles):
    problems.append("duplicate titles")
for t in titles:
    if len(t) > 31 or any(c in t for c in "\\/*[]?:") or t.startswith("'") or t.endswith("'"):
        problems.append("bad title " + t)
for d in wb.iter(M + "definedName"):
    if d.get("localSheetId") is not None and int(d.get("localSheetId")) >= len(titles):
        problems.append("defined name beyond the sheets: " + d.text)
for n in sorted(names):
    if not (n.startswith("xl/worksheets/") and n.endswith(".xml")):
        continue
    root = ET.fromstring(z.read(n))
    idx = [ORDER.index(c.tag[len(M):]) for c in root if c.tag.startswith(M)]
    if idx != sorted(idx):
        problems.append("element order in " + n)
    used = []
    prev = 0
    for row in root.find(M + "sheetData"):
        r = int(row.get("r"))
        if r <= prev:
            problems.append("row order in %s at %d" % (n, r))
        prev, prevc = r, 0
        for c in row:
            col, cr = ref(c.get("r"))
            if cr != r or col <= prevc:
                problems.append("cell order in %s at %s" % (n, c.get("r")))
            prevc = col
            used.append((col, r))
    dim = root.find(M + "dimension")
    if used and dim is not None:
        want = (min(c for c, _ in used), min(r for _, r in used), max(c for c, _ in used), max(r for _, r in used))
        parts = [ref(p) for p in dim.get("ref").split(":")]
        got = (parts[0][0], parts[0][1], parts[-1][0], parts[-1][1])
        if got != want:
            problems.append("dimension %s in %s" % (dim.get("ref"), n))
    boxes = []
    for m in root.iter(M + "mergeCell"):
        a, b = [ref(p) for p in m.get("ref").split(":")]
        for o in boxes:
            if a[0] <= o[1][0] and o[0][0] <= b[0] and a[1] <= o[1][1] and o[0][1] <= b[1]:
                problems.append("overlapping merges in %s: %s" % (n, m.get("ref")))
        boxes.append((a, b))
print(json.dumps({"problems": problems}))
)PY",
                                     {file});
    QStringList problems;
    for (const auto& p : r.value("problems").toArray())
        problems << p.toString();
    return problems;
}

// A failing script marks the test failed through runPython, but control still returns to the
// caller, possibly with no file at `path`.
void makeTemplate(const QString& path) {
    // Rows 3 and 4 hold the headings and the column numbers 1 to 5, and repeat as print titles;
    // row 5 is the styled sample row. F5 holds a formula without a cached result, since openpyxl
    // does not calculate, and lies outside the print area A1:E60. The image buffer is rewound
    // before use because saving the PNG leaves its position at the end.
    runPython(R"PY(
import io, sys
from openpyxl import Workbook
from openpyxl.drawing.image import Image
from openpyxl.formatting.rule import CellIsRule
from openpyxl.styles import Alignment, Border, Font, PatternFill, Side
from openpyxl.worksheet.pagebreak import Break
from PIL import Image as Picture

thin = Side(style="thin")
box = Border(left=thin, right=thin, top=thin, bottom=thin)
wb = Workbook()
ws = wb.active
ws.title = "Раздел I"
ws["A1"] = "Книга учёта доходов"
ws["A1"].font = Font(bold=True, size=14)
ws.merge_cells("A1:E1")
ws.row_dimensions[1].height = 30
for col, head in zip("ABCDE", ["№", "Дата", "Содержание", "Доход", "Расход"]):
    ws[col + "3"] = head
    ws[col + "3"].font = Font(bold=True)
    ws[col + "3"].border = box
    ws[col + "4"] = "ABCDE".index(col) + 1
ws.merge_cells("B2:C2")
ws["B2"] = "Регистрация"
for col in "ABCDE":
    c = ws[col + "5"]
    c.border = box
    c.alignment = Alignment(wrap_text=True, vertical="top")
    if col in "DE":
        c.number_format = "#,##0.00"
ws["A5"] = 1
ws["D5"] = 1500.5
ws["F5"] = "=D5*2"
ws.column_dimensions["A"].width = 6
ws.column_dimensions["C"].width = 40
ws.print_title_rows = "3:4"
ws.print_area = "A1:E60"
ws.oddFooter.center.text = "Страница &P из &N"
ws.conditional_formatting.add("D5:E200", CellIsRule(operator="lessThan", formula=["0"],
                                                    fill=PatternFill(bgColor="FFC7CE")))
buf = io.BytesIO()
Picture.new("RGB", (8, 8), "red").save(buf, "PNG")
buf.seek(0)
ws.add_image(Image(buf), "G2")
ws.page_setup.orientation = "landscape"
ws.page_setup.fitToWidth = 1
ws.page_setup.fitToHeight = 0
ws.sheet_properties.pageSetUpPr.fitToPage = True
ws.sheet_properties.tabColor = "1072BA"
ws.row_breaks.append(Break(id=30))

ref = wb.create_sheet("Справка")
ref["A1"] = "Справка к разделу I"
ref["A2"] = "Справка к разделу I"
ref["B2"] = 42
ref.column_dimensions["B"].width = 20
with open(sys.argv[1], "wb") as f:
    wb.save(f)
)PY",
              {path});
}
