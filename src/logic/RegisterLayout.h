#pragma once

#include <utility>
#include <vector>

#include <QLocale>
#include <QStringList>

#include "DataM.h"
#include "Money.h"
#include "Query.h"
#include "StringGridModel.h"

// What the three register views (income and expenses, assets, trade fees) have in common is one
// algorithm: a statement over the active book, the rows grouped under quarter headings, a one-row
// totals grid. Everything that differs between them is data in a RegisterDesc.

// The fields of the current result row, looked up by position once per fill instead of by name for
// every cell, and a small cache for the date texts that repeat from row to row.
class RowFields {
public:
    RowFields(const Query& q, const QStringList& names);
    Field f(int i) const;
    QString text(int i) const { return f(i).asString(); }
    // "dd.mm.yyyy" of an ISO date; equal neighbouring dates share one string.
    QString displayDate(const QString& iso) const;
    // The date and, when there is one, ",   " and the document number.
    QString dateDoc(int dateField, int docField) const;
    // The text of an amount as the totals show it, without the currency sign: digits grouped, two
    // decimals ("150 000,50"); empty for NULL. Its exact value is added to `sum`.
    QString amount(int i, Money* sum) const;
    // "*" for a row that does not count towards the tax base.
    QString uchetMark(int i) const { return f(i).asInteger() > 0 ? QString() : QStringLiteral("*"); }
    const QLocale& locale() const { return locale_; }
    QString amountText(Money m) const;
    static QString fastDisplayDate(const QString& iso);

private:
    const Query& q_;
    std::vector<int> idx_;
    QLocale locale_;
    QString decimalPoint_, groupSeparator_;
    mutable QString lastIso_, lastDisplay_;
};

struct RegisterColumn {
    QString header;
    int width; // pixels; the flexible column's is only its starting width
    Qt::Alignment align;
    // What the column holds; a money column is one of totalsColumns.
    StringGridModel::ColumnKind kind = StringGridModel::TextColumn;
};

struct RegisterDesc {
    QString name; // "Dohod", "Aktiv", "Torg": the suffix of the view's control and command names
    // The statement.
    QString selectLine, joinLine, orderLine;
    QStringList filterColumns; // searched with ru_lower(...) LIKE, in this order
    // The same statement in parts, for the grid that reads its rows as they are shown; its amounts are
    // what each record adds to totalsColumns.
    RegisterSql sql;
    bool typeFilter = false; // the income view's "Все / Доходы / Расходы"
    QString updateTag;       // "grDohodUpdate/KNIGA"
    // The rows: the fields the filler reads (the first three always ID, YEAR_ID, KV) and the filler.
    QStringList fieldNames;
    void (*fillRow)(const RowFields& row, StringGridModel& grid, int r, std::vector<Money>& totals) = nullptr;
    std::vector<RegisterColumn> columns;
    int flexColumn = 0;
    // Columns 0 .. totalsCopied-1 of the totals grid take their widths from the register grid.
    int totalsCopied = 0;
    int totalsLabelColumn = 0;
    std::vector<std::pair<int, quint32>> totalsColumns; // column, text colour 0xAARRGGBB; one sum each
    // The record commands.
    QString table;     // "KNIGA"
    QString deleteTag; // "acDelDohodExecute"
    bool commandButtonsStartEnabled = false;
    int listKind = 0; // the register printout's kind
};

const RegisterDesc& dohodRegister();
const RegisterDesc& aktivRegister();
const RegisterDesc& torgRegister();
const RegisterDesc& vznosRegister();

// The lines of the view's statement for a filter text (lower-cased and trimmed here) and the type
// selector's index (0 or -1 none, 1 income, 2 expenses; ignored by views without the selector).
QStringList registerStatement(const RegisterDesc& desc, const QString& filter, int typeIndex = 0);

// Writes the current record of a register's statement into row `r` of `grid`: the ID, the book ID and
// the page's own columns; adds its amounts to `totals`.
void fillRecordRow(const RegisterDesc& desc, const RowFields& row, StringGridModel& grid, int r,
                   std::vector<Money>& totals);

// Lays the open query's rows out in `grid` under quarter headings and returns the totals, one per
// entry of desc.totalsColumns. The grid is written in one batch and reset once.
std::vector<Money> layoutRegister(const RegisterDesc& desc, Query& q, StringGridModel& grid);
// The totals of the given records of `keys` (indices into it), one per entry of desc.totalsColumns.
// Throws MoneyOverflow when a sum leaves what Money holds.
std::vector<Money> registerTotals(const RegisterDesc& desc, const RegisterKeys& keys,
                                  const std::vector<int>& records);
// Row 0 of the totals grid: "Итоги:" and the totals in the locale's currency format.
void fillTotals(const RegisterDesc& desc, const std::vector<Money>& totals, StringGridModel& totalsGrid);

// Removes a row of a grid; the rows below it move up by one.
void DeleteGridRow(StringGridModel& grid, int row);

// The width the flexible column gets: the content width less the other visible columns and 10.
int flexibleColumnWidth(int contentWidth, const std::vector<int>& widths, const std::vector<bool>& hidden,
                        int flexColumn);
