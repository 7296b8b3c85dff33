// The printout of a register view: what its grid shows at the moment (filter, quarter captions,
// totals) in a workbook of its own styles, without a template.

#include <algorithm>
#include <vector>

#include <QAbstractItemModel>
#include <QDate>
#include <QLocale>

#include "BookBlocks.h"
#include "DataM.h"
#include "DbError.h"
#include "ReportFunctions.h"
#include "Shell.h"

using namespace Qt::StringLiterals;
using namespace reports;

namespace {

struct ListKind {
    QString title;
    int dateColumn; // grid column whose first ten characters are the record's date
};

ListKind listKindOf(int listKind) {
    switch (listKind) {
    case 0:
        return {u"Доходы и расходы"_s, 2};
    case 2:
        return {u"Торговые сборы"_s, 2};
    case 3:
        return {u"Основные средства и нематериальные активы"_s, 4};
    }
    throw AppError(u"Неизвестный вид списка: %1"_s.arg(listKind));
}

bool isMoneyHeader(const QString& header) {
    const QString h = header.trimmed();
    return h == u"Доход" || h == u"Расход" || h == u"Уплачено";
}

QString cellText(const QAbstractItemModel& m, int row, int col) {
    return m.data(m.index(row, col), Qt::DisplayRole).toString();
}

// A quarter caption row carries no book id in its hidden column 1.
bool isCaptionRow(const QAbstractItemModel& m, int row) {
    return cellText(m, row, 1).trimmed().isEmpty();
}

constexpr int kFirstDataRow = 6;

struct Styles {
    int caption, header, firstRow, firstRowRight, totals;
    int cell[2][2]; // [money][bold]
};

Styles defineStyles(xlsx::Workbook& wb) {
    using xlsx::HAlign, xlsx::VAlign;
    Styles s{};
    s.caption = wb.addStyle({16, true, HAlign::Center, VAlign::Center, false, false});
    s.header = wb.addStyle({12, true, HAlign::Center, VAlign::Center, false, true});
    s.firstRow = wb.addStyle({0, false, HAlign::Left, VAlign::Top, false, false});
    s.firstRowRight = wb.addStyle({0, false, HAlign::Right, VAlign::Top, false, false});
    s.totals = wb.addStyle({0, false, HAlign::Right, VAlign::Bottom, false, false});
    for (int money = 0; money < 2; ++money)
        for (int bold = 0; bold < 2; ++bold)
            s.cell[money][bold] = wb.addStyle(
                {12, bold != 0, money ? HAlign::Right : HAlign::General, VAlign::Bottom, true, true});
    return s;
}

// "за период " and the dates of the first and the last record shown. Heading rows are skipped: a
// record without a quarter stands above the first heading, so the first record is not always row 1.
QString periodText(const QAbstractItemModel& grid, int dateColumn) {
    int first = -1, last = -1;
    for (int r = 0; r < grid.rowCount(); ++r) {
        if (isCaptionRow(grid, r)) continue;
        if (first < 0) first = r;
        last = r;
    }
    QString text = u"за период "_s;
    if (first >= 0)
        text +=
            cellText(grid, first, dateColumn).left(10) + u" - "_s + cellText(grid, last, dateColumn).left(10);
    return text;
}

void writeList(ReportEnv& env, const QAbstractItemModel& grid, const QAbstractItemModel& totals,
               int listKind) {
    const ListKind kind = listKindOf(listKind);
    const int P = grid.columnCount() - 2; // columns 0 and 1 are the hidden ids
    if (P < 1) throw AppError(u"В таблице нет столбцов для печати"_s);
    const int rows = grid.rowCount();
    const QString today = QLocale().toString(QDate::currentDate(), QLocale::ShortFormat);

    xlsx::Workbook wb;
    const Styles st = defineStyles(wb);
    xlsx::Sheet sheet = wb.appendSheet(today);
    sheet.setColCount(P + 2);
    sheet.setRowCount(rows + 10);

    sheet.setText(1, 1, env.dm.getOrgName());
    sheet.setText(P, 1, today);
    for (int c = 1; c <= P; ++c)
        sheet.setStyle(c, 1, st.firstRow);
    sheet.setStyle(P, 1, st.firstRowRight);
    sheet.setRowHeightMm(1, 10);

    const QString captions[] = {u"Список документов"_s, kind.title, periodText(grid, kind.dateColumn)};
    for (int i = 0; i < 3; ++i) {
        const int row = 2 + i;
        sheet.setText(1, row, captions[i]);
        if (P > 1) sheet.merge(1, row, P, row);
        sheet.setStyle(1, row, st.caption);
        sheet.setRowHeightMm(row, 10);
    }

    std::vector<double> width(size_t(P + 1), 100.0);
    std::vector<bool> money(size_t(P + 1), false);
    sheet.setColWidthMm(0, 10);
    for (int c = 1; c <= P; ++c) {
        const QString header = grid.headerData(c + 1, Qt::Horizontal, Qt::DisplayRole).toString();
        sheet.setText(c, 5, header);
        sheet.setStyle(c, 5, st.header);
        sheet.setColAutoFit(c, true);
        money[size_t(c)] = isMoneyHeader(header);
        if (header.trimmed() == u"НБ") width[size_t(c)] = 10;
        if (money[size_t(c)]) width[size_t(c)] = 60;
    }
    sheet.setRowHeightMm(5, 15);

    for (int s = 0; s < rows; ++s) {
        const int row = kFirstDataRow + s;
        const bool caption = isCaptionRow(grid, s);
        for (int c = 1; c <= P; ++c) {
            const bool isMoney = money[size_t(c)];
            sheet.setStyle(c, row, st.cell[isMoney][caption && c == 1]);
            QString text = cellText(grid, s, c + 1);
            if (text.isEmpty()) continue;
            if (isMoney) {
                text.replace(u',', u'.');
                sheet.setText(c, row, text);
                sheet.markAsNumber(c, row);
            } else {
                sheet.setText(c, row, text);
            }
            width[size_t(c)] = std::max(width[size_t(c)], double(text.size()));
        }
    }
    for (int c = 1; c <= P; ++c)
        sheet.setColWidthMm(c, width[size_t(c)]);

    const int totalsRow = kFirstDataRow + rows + 1;
    if (totals.rowCount() > 0) {
        for (int c = 1; c <= P; ++c) {
            const QString text = cellText(totals, 0, c + 1);
            if (text.isEmpty()) continue;
            sheet.setText(c, totalsRow, text);
            sheet.setStyle(c, totalsRow, st.totals);
        }
    }

    // Wide columns would print several pages across with the headings cut between them: the list
    // prints one landscape page wide, its header row repeated on every page.
    sheet.setPageSetup(true, u"&CСтраница &P из &N"_s);
    sheet.setPrintTitleRows(5, 5);

    const QString path = env.programDir + u"files/docs.xlsx"_s;
    wb.save(path);
    env.shell.open(path);
}

} // namespace

void CreateXLSXlist(ReportEnv& env, const QAbstractItemModel& registerGrid,
                    const QAbstractItemModel& totalsGrid, int listKind) {
    runReport(env, u"CreateXLSXlist"_s, [&] { writeList(env, registerGrid, totalsGrid, listKind); });
}
