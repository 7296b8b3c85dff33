// Rows written out of memory while a sheet is being filled, and templates read once per file state.

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "DbError.h"
#include "Workbook.h"
#include "XlsxTestTools.h"

using namespace xlsx;

namespace {

// The parts of a package as name -> text, read by Python's zipfile.
QJsonObject packageParts(const QString& file) {
    return pythonJson(QStringLiteral(R"PY(
import json, sys, zipfile
z = zipfile.ZipFile(sys.argv[1])
print(json.dumps({n: z.read(n).decode('utf-8', 'replace') for n in z.namelist()
                  if not n.startswith('docProps/')}, ensure_ascii=False))
)PY"),
                      {file});
}

// Rows 1..rows of mixed cells, merges and heights; rows are handed over at the points `streamAt`.
void fill(Sheet s, int rows, const std::vector<int>& streamAt, int style) {
    s.setText(1, 1, QStringLiteral("Заголовок"));
    size_t next = 0;
    for (int r = 2; r <= rows; ++r) {
        while (next < streamAt.size() && streamAt[next] <= r)
            s.streamRowsBefore(streamAt[next++]);
        s.setInteger(0, r, r);
        if (r % 3)
            s.setText(2, r, QStringLiteral("Строка %1\r\nс переносом & <знаками> ").arg(r).repeated(4));
        if (r % 5 == 0) s.setNumber(4, r, r * 1.25);
        if (r % 7 == 0) s.merge(0, r, 1, r);
        if (r % 4 == 0) s.setRowHeightPx(r, 40);
        s.setStyle(3, r, style);
    }
}

} // namespace

// A sheet whose rows went out in batches is the same part, byte for byte, as one kept whole:
// batches at odd points, before any row, past the last row and twice at one point; enough rows
// that part of them lands in the temporary file and part stays in its buffer.
TEST(StreamRows, aStreamedSheetIsTheSamePartAsOneKeptInMemory) {
    QTemporaryDir dir;
    auto book = [&](const std::vector<int>& streamAt, const QString& name) {
        Workbook wb;
        Sheet first = wb.appendSheet(QStringLiteral("Раздел I"));
        StyleDef def;
        def.bold = true;
        def.thinBorders = true;
        const int style = wb.addStyle(def);
        fill(first, 20000, streamAt, style);
        fill(wb.appendSheet(QStringLiteral("Второй")), 50, {}, style);
        const QString path = dir.filePath(name);
        wb.save(path);
        return path;
    };
    const QString whole = book({}, QStringLiteral("whole.xlsx"));
    const QString streamed =
        book({1, 2, 3, 3, 100, 101, 6500, 19000, 30000}, QStringLiteral("streamed.xlsx"));
    const QJsonObject a = packageParts(whole), b = packageParts(streamed);
    ASSERT_FALSE(a.isEmpty());
    EXPECT_EQ(a.keys(), b.keys());
    for (const QString& part : a.keys())
        EXPECT_EQ(a[part].toString(), b[part].toString()) << part.toStdString();
    EXPECT_EQ(auditPackage(streamed), QStringList());
}

// Rows handed over read as empty and cannot be changed; the rows below them still can.
TEST(StreamRows, rowsHandedOverCanNoLongerChange) {
    Workbook wb;
    Sheet s = wb.appendSheet(QStringLiteral("Лист"));
    s.setText(0, 1, QStringLiteral("a"));
    s.setText(0, 2, QStringLiteral("b"));
    s.streamRowsBefore(2);
    EXPECT_EQ(s.text(0, 1), QString());
    EXPECT_EQ(s.text(0, 2), QStringLiteral("b"));
    EXPECT_THROW(s.setText(1, 1, QStringLiteral("c")), AppError);
    EXPECT_THROW(s.setRowHeightPx(1, 30), AppError);
    s.setText(1, 2, QStringLiteral("d"));
    EXPECT_EQ(s.text(1, 2), QStringLiteral("d"));
}

// A template is parsed once while its file stays as it was, and again once the file changes.
TEST(StreamRows, aSharedTemplateFollowsItsFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.bhtmp"));
    Workbook one;
    one.appendSheet(QStringLiteral("Первый"));
    one.save(path);
    const auto a = Workbook::loadShared(path);
    EXPECT_EQ(Workbook::loadShared(path).get(), a.get());

    Workbook two;
    two.appendSheet(QStringLiteral("Второй лист"));
    QFile::remove(path);
    two.save(path);
    const auto b = Workbook::loadShared(path);
    EXPECT_NE(b.get(), a.get());
    EXPECT_EQ(b->sheet(0).title(), QStringLiteral("Второй лист"));
    EXPECT_EQ(a->sheet(0).title(), QStringLiteral("Первый"));
}
