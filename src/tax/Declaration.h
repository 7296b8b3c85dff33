#pragma once

#include <optional>
#include <vector>

#include <QDate>
#include <QString>

#include "Money.h"
#include "TaxCalculation.h"

// What the user copies from the book into the tax office's forms: the declaration's lines and the
// notices of calculated advance payments.

// One cell: its text on screen, and the amount a workbook writes as a number.
struct TaxCell {
    QString text;
    std::optional<Money> amount;
};

// Whole roubles with the thousands grouped: "1 234 567".
QString wholeRoublesText(Money amount);
TaxCell moneyCell(Money amount); // whole roubles
TaxCell textCell(const QString& text);

// The declaration form a tax year is filed on (КНД 1152017).
enum class DeclarationForm { Order958, Order813, Order1017 };
DeclarationForm declarationForm(int year);
// "приказ ФНС России от 26.11.2025 № ЕД-7-3/1017@", for the printout's heading.
QString declarationFormName(int year);

// A line of the declaration as the book fills it.
struct DeclarationLine {
    QString section; // "2.1.1", "1.1", …
    QString code;    // "110"
    QString caption;
    TaxCell value;
};
// Every line the form of the year has for the object, in the form's order: amounts in whole roubles,
// codes and flags as text. Section 2.1.2 only when a trade fee was paid.
std::vector<DeclarationLine> declarationLines(const TaxInput& input, const TaxResult& result);

// A notice of a calculated advance payment (КНД 1110355).
struct TaxNotice {
    QString kbk;
    QString oktmo;      // empty: not given in the book's tax settings
    QString periodCode; // "34/01", "34/02", "34/03"
    int year = 0;
    Money amount;   // for the period alone, whole roubles
    QDate deadline; // moved to a working day
};
// One per advance period with an amount to pay; none for the year, which the declaration covers.
std::vector<TaxNotice> taxNotices(const TaxInput& input, const TaxResult& result);
// The budget classification code of the tax of the object, the minimum tax included.
QString taxKbk(TaxObject object);
// What stands for an OKTMO not given, wherever one is printed.
QString missingOktmoText();
// The notice's fields, one "name: value" a line, as the user copies them into the form.
QString noticeText(const TaxNotice& notice);
