#pragma once

#include <optional>
#include <vector>

#include <QDate>
#include <QString>

#include "ContributionProposal.h"
#include "Declaration.h"
#include "TaxCalculation.h"
#include "TaxFigures.h"

// What the "Налог" page and its printout show: the calculation laid out as a table of steps, the
// declaration's lines, the deadline to mind. Built from the book's figures, shown by both alike.

class TDM;

// The active book's tax as the page and the printout show it.
struct BookTax {
    TaxBookFigures figures;
    TaxSettings settings;
    bool settingsSaved = false; // false: the defaults of the book's year
    TaxInput input;
    TaxResult result;
};
// Throws DbError, or AppError without an active book.
BookTax calculateBookTax(TDM& dm);

// The calculation's input from a book: the quarters summed into cumulative periods, contributions
// counted by the date they were paid (within the book's year).
TaxInput taxInputFromBook(const TaxBookFigures& book, const TaxSettings& settings);

// The contributions proposal for the book's year from its income (and expenses, trade fees and
// assets included, under "Доходы минус расходы").
std::optional<ContributionProposal> proposeBookContributions(const TaxBookFigures& book,
                                                             const TaxSettings& settings);
// What the register holds as paid for the book's year of one kind of the sole trader's own
// contributions (a contribution:: code).
Money contributionsPaidFor(const TaxBookFigures& book, const QString& kind);
// The proposal as lines for a message: for each kind the amount, what the register already holds as
// paid for the year and what remains, due dates, how the 1 % was found.
QString contributionProposalText(const TaxBookFigures& book, const ContributionProposal& p);
// Before a book of `printed` object is printed for a book whose tax settings name the other one.
QString otherObjectBookText(TaxObject saved, TaxObject printed);

struct TaxTable {
    QStringList headers;
    QStringList hints;                      // what each column is, for the header's tooltip
    std::vector<std::vector<TaxCell>> rows; // one per period
};

// The periods as rows; every step of the calculation a column in the order it is taken, then the
// deadlines. Columns that do not belong to the object are left out.
TaxTable taxTable(const TaxInput& input, const TaxResult& result);

// The answer the page and the printout put first: one line per period with what to pay (or what
// is set off) and by when, the notice due, and the declaration's deadline.
QStringList taxAnswerLines(const BookTax& tax);

// What the page, the printout and the contributions proposal say instead of a calculation when the
// book has no tax settings saved.
QString missingSettingsText(int year);

// The first payment still ahead on `today` with something to pay, for the status bar: an advance or
// the year's tax, or a sole trader's own contributions for the year not yet paid in full; empty when
// none.
QString nearestDeadlineText(const BookTax& tax, const QDate& today);

// "6 %" and "Доходы", for captions.
QString taxObjectText(TaxObject object);
