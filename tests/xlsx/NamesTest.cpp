// Sheet titles and cell addresses.

#include <gtest/gtest.h>

#include "Workbook.h"
#include "XlsxTestTools.h"

using namespace xlsx;

TEST(SheetTitle, correctingStep) {
    const QString long35 = "Раздел I. Доходы и расходы за год стр.1"; // 39 characters
    const QString emoji = QString(30, u'ж') + QString::fromUtf8("😀");
    struct Case {
        QString wanted;
        QStringList taken;
        QString expected;
    } cases[] = {
        {"  Титул  ", {}, "Титул"},
        {"Раздел I стр.1", {"Раздел I стр.2"}, "Раздел I стр.1"},
        {"a\\b/c*d[e]f?g:h", {}, "a b c d e f g h"},
        {"", {}, "Лист1"},
        {"   ", {}, "Лист1"},
        {"Лист1", {"лист1"}, "Лист1 (2)"},
        {"ЛИСТ1", {"Лист1", "лист1 (2)"}, "ЛИСТ1 (3)"},
        {long35, {}, long35.left(31)},
        // Titles that are equal once cut apart are told apart by the suffix, still within 31.
        {long35, {long35.left(31)}, long35.left(27) + " (2)"},
        {"Раздел II", {"Раздел II", "Раздел II (2)", "Раздел II (3)"}, "Раздел II (4)"},
        // The cut never splits a character made of two UTF-16 units.
        {emoji, {}, QString(30, u'ж')},
        // Excel cannot store a title that starts or ends with its quoting character.
        {"'Итоги'", {}, "Итоги"},
        {"'", {}, "Лист1"},
        {"Book's end", {}, "Book's end"},
    };
    for (const Case& c : cases) {
        const QString got = correctSheetTitle(c.wanted, c.taken);
        EXPECT_EQ(got, c.expected) << c.wanted.toStdString();
        EXPECT_LE(got.size(), 31);
    }
}

TEST(SheetTitle, setTitleComparesWithTheOtherSheetsOnly) {
    Workbook wb;
    Sheet a = wb.appendSheet("Раздел I");
    Sheet b = wb.appendSheet("раздел i");
    EXPECT_EQ(b.title(), "раздел i (2)");
    a.setTitle("Раздел I"); // its own title is no conflict
    EXPECT_EQ(a.title(), "Раздел I");
    b.setTitle("  Справка?  "); // trimmed before the replacement, so the space stays
    EXPECT_EQ(b.title(), "Справка ");
}

TEST(CellRef, lettersIndexesAndReferences) {
    const std::pair<const char*, int> columns[] = {{"A", 0},   {"N", 13},      {"Z", 25}, {"AA", 26},
                                                   {"AF", 31}, {"XFD", 16383}, {"af", 31}};
    for (const auto& [letters, index] : columns) {
        EXPECT_EQ(columnIndex(letters), index) << letters;
        EXPECT_EQ(columnLetters(index), QString(letters).toUpper());
    }
    for (const char* bad : {"", "XFE", "A1", "AAAA", "Ж"})
        EXPECT_EQ(columnIndex(bad), -1) << bad;
    EXPECT_EQ(columnLetters(-1), "");

    int col = -1, row = -1;
    EXPECT_TRUE(parseRef("B12", &col, &row));
    EXPECT_EQ(col, 1);
    EXPECT_EQ(row, 12);
    EXPECT_TRUE(parseRef("$AF$1048576", &col, &row));
    EXPECT_EQ(col, 31);
    EXPECT_EQ(row, 1048576);
    for (const char* bad : {"B", "12", "B0", "B012", "B1048577", "B1:C2", " B1", "B-1"})
        EXPECT_FALSE(parseRef(bad, &col, &row)) << bad;
}
