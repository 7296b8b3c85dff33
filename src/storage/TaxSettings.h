#pragma once

#include <optional>

#include <QString>
#include <QStringList>

class Database;

enum class TaxObject { Income = 1, IncomeLessExpenses = 2 };

// The tax settings of one book: what the tax page needs beyond the records themselves.
struct TaxSettings {
    TaxObject object = TaxObject::Income;
    // Percent in hundredths: 600 is 6 %, 750 is 7,5 % (a regional rate).
    int rate = 0;
    // With employees the contributions may take at most half of the tax.
    bool employees = false;
    // Empty, or 8 or 11 digits; printed on the notices of advance payments.
    QString oktmo;
    // A sole trader's fixed contributions of the year reduce the tax from the first quarter on,
    // before they are paid.
    bool fixedContributionsFromQ1 = false;
    // The basis of a rate below the standard one: the article, point and subpoint of the regional
    // law, four digits each, zero-padded on the left ("000200030000"); empty when not given.
    QString rateBasis;

    bool operator==(const TaxSettings&) const = default;
};

// "7,5", "7.50" or "15" into hundredths of a percent; false unless 0–15 with at most two decimals.
bool parseTaxRate(const QString& text, int* hundredths);
// The rate as the user types it: "6", "7,5", "7,25".
QString taxRateText(int hundredths);
// Empty (not given yet) or 8 or 11 digits.
bool isValidOktmo(const QString& text);
// The regional law's article, point and subpoint as the declaration writes them: up to four digits
// each, zero-padded; empty when all three are empty, and when one is not up to four digits.
QString rateBasisOf(const QString& article, const QString& point, const QString& subpoint);
// The three parts of a basis, without their padding zeros ("2", "3", ""); empty parts for none.
QStringList rateBasisParts(const QString& basis);
// The messages for the page, empty when both values may be saved.
QStringList validateTaxSettings(const QString& rateText, const QString& oktmo);

// The table of the settings, one row per book. Older files lack it: call on every connect; an
// existing table is left as it is.
void createTaxSettingsTable(Database& db);
// Nothing when the book has no settings saved yet. Throws DbError.
std::optional<TaxSettings> loadTaxSettings(Database& db, int yearId);
// Inserts or replaces the book's row. Throws DbError.
void saveTaxSettings(Database& db, int yearId, const TaxSettings& settings);
