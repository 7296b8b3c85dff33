#pragma once

#include <optional>
#include <vector>

#include <QDate>
#include <QString>

#include "ContributionProposal.h"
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
// The proposal as lines for a message: amounts, due dates, how the 1 % was found.
QString contributionProposalText(int year, const ContributionProposal& p);

// One cell: its text on screen, and the amount a workbook writes as a number.
struct TaxCell {
    QString text;
    std::optional<Money> amount;
};

struct TaxTable {
    QStringList headers;
    QStringList hints;                      // what each column is, for the header's tooltip
    std::vector<std::vector<TaxCell>> rows; // one per period
};

// The periods as rows; every step of the calculation a column in the order it is taken, then the
// deadlines. Columns that do not belong to the object are left out.
TaxTable taxTable(const TaxInput& input, const TaxResult& result);

// A declaration line that comes from the book.
struct DeclarationLine {
    QString section; // "2.1.1", "1.1", …
    QString code;    // "110"
    QString caption;
    TaxCell value;
};
std::vector<DeclarationLine> declarationLines(const TaxInput& input, const TaxResult& result);

// The first payment still ahead on `today` with something to pay, for the status bar: an advance or
// the year's tax, or a sole trader's own contributions for the year not yet paid in full; empty when
// none.
QString nearestDeadlineText(const BookTax& tax, const QDate& today);

// "6 %" and "Доходы", for captions.
QString taxObjectText(TaxObject object);
// Whole roubles with the thousands grouped: "1 234 567".
QString wholeRoublesText(Money amount);
