// The printout of a register view: what its grid shows at the moment (filter, quarter captions,
// totals) in a workbook of its own styles, without a template.

#include <algorithm>
#include <cmath>
#include <vector>

#include <QAbstractTableModel>
#include <QDate>
#include <QLocale>
#include <QRegularExpression>

#include "BookBlocks.h"
#include "DataM.h"
#include "DbError.h"
#include "Lookups.h"
#include "ReportFunctions.h"
#include "RowFit.h"
#include "Shell.h"
#include "StringGridModel.h"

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
    case 4:
        return {u"Страховые взносы"_s, 2};
    }
    throw AppError(u"Неизвестный вид списка: %1"_s.arg(listKind));
}

constexpr int kFirstDataRow = 6;
constexpr double kListPt = 12;
// The printout is set in the books' serif type, whose widths the row heights are measured with.
const QString kListFont = u"Times New Roman"_s;

// A4 landscape less the side margins of the page set-up (12.7 mm each): the printout prints one
// page wide, at the ratio of this width to its columns' width. Columns of 340 mm would print at
// 80 % in Excel; LibreOffice lays a column's width out with its own digit, some 6 % wider, and
// prints them at 73 %.
constexpr double kPrintableMm = 297 - 2 * 12.7;
constexpr double kColumnsBudgetMm = kPrintableMm / 0.8;
constexpr double kMarginColumnMm = 10;
constexpr double kFlagColumnMm = 10; // "НБ"
constexpr double kTextCapMm = 90;    // the widest a text column gets; longer texts wrap
constexpr double kTextFloorMm = 25;  // the narrowest a text column is squeezed to
constexpr double kPaddingMm = 2.5;   // the cell's margins and a little air

struct Styles {
    int caption, header, firstRow, firstRowRight, totalsText, totalsMoney;
    int cell[2][2]; // [money][bold]
};

Styles defineStyles(xlsx::Workbook& wb) {
    using xlsx::HAlign, xlsx::VAlign, xlsx::NumFormat;
    auto def = [](double pt, bool bold, HAlign h, VAlign v, bool wrap, bool borders,
                  NumFormat fmt = NumFormat::General) {
        return xlsx::StyleDef{pt, bold, h, v, wrap, borders, kListFont, fmt};
    };
    Styles s{};
    s.caption = wb.addStyle(def(16, true, HAlign::Center, VAlign::Center, false, false));
    s.header = wb.addStyle(def(kListPt, true, HAlign::Center, VAlign::Center, true, true));
    s.firstRow = wb.addStyle(def(0, false, HAlign::Left, VAlign::Top, false, false));
    s.firstRowRight = wb.addStyle(def(0, false, HAlign::Right, VAlign::Top, false, false));
    s.totalsText = wb.addStyle(def(kListPt, false, HAlign::Right, VAlign::Bottom, false, false));
    s.totalsMoney =
        wb.addStyle(def(kListPt, false, HAlign::Right, VAlign::Bottom, false, false, NumFormat::Money));
    for (int money = 0; money < 2; ++money)
        for (int bold = 0; bold < 2; ++bold)
            s.cell[money][bold] =
                wb.addStyle(def(kListPt, bold != 0, money ? HAlign::Right : HAlign::General, VAlign::Top,
                                true, true, money ? NumFormat::Money : NumFormat::General));
    return s;
}

double pxToMm(double px) {
    return px * 25.4 / 96;
}

// An amount as the money format shows it ("1 234 567.89"), for its width.
QString shownAmount(const QString& number) {
    const double v = number.toDouble();
    QString t = QString::number(std::abs(v), 'f', 2);
    for (qsizetype i = t.indexOf(u'.') - 3; i > 0; i -= 3)
        t.insert(i, u' ');
    return v < 0 ? u'-' + t : t;
}

// Widths of the printed columns: each as wide as its widest line (headers wrap at spaces, so their
// longest word counts), text columns at most kTextCapMm; when the whole is wider than the budget,
// the widest text columns are narrowed to one common width until it fits.
std::vector<double> columnWidths(const std::vector<double>& natural, const std::vector<bool>& text) {
    std::vector<double> w = natural;
    double fixed = kMarginColumnMm;
    std::vector<size_t> texts;
    for (size_t c = 1; c < w.size(); ++c) {
        if (text[c]) {
            w[c] = std::clamp(w[c], kTextFloorMm, kTextCapMm);
            texts.push_back(c);
        } else {
            fixed += w[c];
        }
    }
    auto sumWith = [&](double cap) {
        double sum = fixed;
        for (size_t c : texts)
            sum += std::min(w[c], std::max(cap, kTextFloorMm));
        return sum;
    };
    if (sumWith(kTextCapMm) > kColumnsBudgetMm) {
        double lo = kTextFloorMm, hi = kTextCapMm;
        for (int i = 0; i < 40; ++i) {
            const double mid = (lo + hi) / 2;
            (sumWith(mid) > kColumnsBudgetMm ? hi : lo) = mid;
        }
        for (size_t c : texts)
            w[c] = std::min(w[c], lo);
    }
    return w;
}

// What a register grid shows, copied on the window thread so that the printout can be written on a
// worker while the grid itself may change. The grid's roles tell the kinds of its columns and rows; a
// cell of a money column that holds an amount is kept as that amount (decimal text with a point),
// any other cell as its text.
struct PrintedGrid {
    int rows = 0, cols = 0;
    QStringList headers;
    std::vector<int> columnKinds;
    std::vector<bool> headings;
    std::vector<QString> cells;
    std::vector<bool> amounts; // whether a cell holds an amount

    PrintedGrid(const QAbstractItemModel& m, const std::vector<int>& kinds)
        : rows(m.rowCount()), cols(m.columnCount()), columnKinds(kinds), headings(size_t(rows)),
          cells(size_t(rows) * size_t(cols)), amounts(cells.size()) {
        columnKinds.resize(size_t(cols), StringGridModel::TextColumn);
        for (int c = 0; c < cols; ++c)
            headers << m.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        for (int r = 0; r < rows; ++r) {
            headings[size_t(r)] =
                m.data(m.index(r, 0), StringGridModel::RowKindRole).toInt() == StringGridModel::HeadingRow;
            for (int c = 0; c < cols; ++c) {
                const QModelIndex i = m.index(r, c);
                const size_t at = size_t(r) * size_t(cols) + size_t(c);
                const QVariant amount = isMoney(c) ? i.data(StringGridModel::AmountRole) : QVariant();
                amounts[at] = amount.isValid();
                cells[at] = amounts[at] ? amount.toString() : i.data(Qt::DisplayRole).toString();
            }
        }
    }
    // The kinds the grid's header gives its columns.
    static std::vector<int> kindsOf(const QAbstractItemModel& m) {
        std::vector<int> kinds;
        for (int c = 0; c < m.columnCount(); ++c)
            kinds.push_back(m.headerData(c, Qt::Horizontal, StringGridModel::ColumnKindRole).toInt());
        return kinds;
    }
    bool isMoney(int c) const { return columnKinds[size_t(c)] == StringGridModel::MoneyColumn; }
    const QString& cell(int r, int c) const { return cells[size_t(r) * size_t(cols) + size_t(c)]; }
    bool isAmount(int r, int c) const { return amounts[size_t(r) * size_t(cols) + size_t(c)]; }
};

// "за период " and the dates of the first and the last record shown. Heading rows are skipped: a
// record without a quarter stands above the first heading, so the first record is not always row 1.
QString periodText(const PrintedGrid& grid, int dateColumn) {
    int first = -1, last = -1;
    for (int r = 0; r < grid.rows; ++r) {
        if (grid.headings[size_t(r)]) continue;
        if (first < 0) first = r;
        last = r;
    }
    QString text = u"за период "_s;
    if (first >= 0)
        text += grid.cell(first, dateColumn).left(10) + u" - "_s + grid.cell(last, dateColumn).left(10);
    return text;
}

QString writeList(ReportEnv& env, JobProgress& progress, const QString& orgName, const PrintedGrid& grid,
                  const PrintedGrid& totals, int listKind) {
    const ListKind kind = listKindOf(listKind);
    const int P = grid.cols - 2; // columns 0 and 1 are the hidden ids
    if (P < 1) throw AppError(u"В таблице нет столбцов для печати"_s);
    const int rows = grid.rows;
    const QString today = QLocale().toString(QDate::currentDate(), QLocale::ShortFormat);

    xlsx::Workbook wb;
    const Styles st = defineStyles(wb);
    xlsx::Sheet sheet = wb.appendSheet(today);
    sheet.setColCount(P + 2);
    sheet.setRowCount(rows + 10);

    sheet.setText(1, 1, orgName);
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

    const TextFont plain{kListPt, false}, bold{kListPt, true};
    auto widestLineMm = [](const QString& text, TextFont font) {
        double px = 0;
        for (const QString& line : text.split(u'\n'))
            px = std::max(px, textWidthPx(QString(line).remove(u'\r'), font));
        return pxToMm(px) + kPaddingMm;
    };
    auto widestWordMm = [](const QString& text, TextFont font) {
        double px = 0;
        for (const QString& word : text.split(QRegularExpression(u"\\s+"_s), Qt::SkipEmptyParts))
            px = std::max(px, textWidthPx(word, font));
        return pxToMm(px) + kPaddingMm;
    };

    std::vector<QString> headers(size_t(P + 1));
    std::vector<double> natural(size_t(P + 1), 0.0);
    std::vector<bool> money(size_t(P + 1), false), mark(size_t(P + 1), false), text(size_t(P + 1), false);
    sheet.setColWidthMm(0, kMarginColumnMm);
    for (int c = 1; c <= P; ++c) {
        const QString& header = grid.headers.at(c + 1);
        headers[size_t(c)] = header;
        sheet.setText(c, 5, header);
        sheet.setStyle(c, 5, st.header);
        money[size_t(c)] = grid.isMoney(c + 1);
        mark[size_t(c)] = grid.columnKinds[size_t(c + 1)] == StringGridModel::MarkColumn;
        text[size_t(c)] = !money[size_t(c)] && !mark[size_t(c)];
        natural[size_t(c)] = mark[size_t(c)] ? kFlagColumnMm : widestWordMm(header, bold);
    }

    // The cells first, measuring each column's widest line as it goes.
    std::vector<std::vector<QString>> written(static_cast<size_t>(rows));
    progress.stage(0, 2, rows);
    for (int s = 0; s < rows; ++s) {
        progress.step();
        const int row = kFirstDataRow + s;
        const bool caption = grid.headings[size_t(s)];
        written[size_t(s)].resize(size_t(P + 1));
        for (int c = 1; c <= P; ++c) {
            const bool isBold = caption && c == 1;
            sheet.setStyle(c, row, st.cell[money[size_t(c)]][isBold]);
            const QString& cell = grid.cell(s, c + 1);
            if (cell.isEmpty()) continue;
            if (grid.isAmount(s, c + 1)) {
                sheet.setText(c, row, cell);
                sheet.markAsNumber(c, row);
                natural[size_t(c)] = std::max(natural[size_t(c)], widestLineMm(shownAmount(cell), plain));
            } else {
                sheet.setText(c, row, cell);
                written[size_t(s)][size_t(c)] = cell;
                if (!mark[size_t(c)])
                    natural[size_t(c)] =
                        std::max(natural[size_t(c)], widestLineMm(cell, isBold ? bold : plain));
            }
        }
    }

    const int totalsRow = kFirstDataRow + rows + 1;
    if (totals.rows > 0) {
        for (int c = 1; c <= P && c + 1 < totals.cols; ++c) {
            const QString& cell = totals.cell(0, c + 1);
            if (cell.isEmpty()) continue;
            if (totals.isAmount(0, c + 1)) {
                sheet.setText(c, totalsRow, cell);
                sheet.markAsNumber(c, totalsRow);
                sheet.setStyle(c, totalsRow, st.totalsMoney);
                natural[size_t(c)] = std::max(natural[size_t(c)], widestLineMm(shownAmount(cell), plain));
            } else {
                sheet.setText(c, totalsRow, cell);
                sheet.setStyle(c, totalsRow, st.totalsText);
            }
        }
    }

    const std::vector<double> width = columnWidths(natural, text);
    for (int c = 1; c <= P; ++c)
        sheet.setColWidthMm(c, width[size_t(c)]);

    // Then every row the height of its tallest wrapped text.
    auto fitRow = [&](int row, const std::vector<QString>& cells, TextFont firstFont, double minPt) {
        std::vector<RowText> texts;
        for (int c = 1; c <= P; ++c)
            if (!cells[size_t(c)].isEmpty())
                texts.push_back({cells[size_t(c)], width[size_t(c)], c == 1 ? firstFont : plain});
        fitRowHeight(sheet, row, texts, minPt);
    };
    std::vector<QString> headerCells(headers);
    for (QString& h : headerCells)
        h = h.trimmed();
    fitRow(5, headerCells, bold, 15 * 72 / 25.4);
    progress.stage(1, 2, rows);
    for (int s = 0; s < rows; ++s, progress.step())
        fitRow(kFirstDataRow + s, written[size_t(s)], grid.headings[size_t(s)] ? bold : plain, 0);

    // The list prints one landscape page wide, its header row repeated on every page.
    sheet.setPageSetup(true, u"&CСтраница &P из &N"_s);
    sheet.setPrintTitleRows(5, 5);

    progress.checkCancelled();
    const QString path = env.folder.files() + u"docs.xlsx"_s;
    wb.save(path);
    return path;
}

} // namespace

void CreateXLSXlist(ReportEnv& env, const QAbstractItemModel& registerGrid,
                    const QAbstractItemModel& totalsGrid, int listKind) {
    // The organisation's name may ask for the organisation card: before the work leaves this thread.
    const QString orgName = askOrgName(env.dm, env.dialogs, env.openOrgCard);
    // The totals line up with the register grid: its money columns are the register's.
    const std::vector<int> kinds = PrintedGrid::kindsOf(registerGrid);
    const PrintedGrid grid(registerGrid, kinds), totals(totalsGrid, kinds);
    runReport(
        env, u"CreateXLSXlist"_s,
        [&](JobProgress& progress) { return writeList(env, progress, orgName, grid, totals, listKind); },
        u"Формирование списка"_s);
}
