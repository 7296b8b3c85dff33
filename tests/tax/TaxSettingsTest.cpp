/*
 * Checks that tax settings are kept per book, survive a reconnect and go when the book is deleted,
 * and that typed rates and OKTMO codes are accepted or refused. The storage test is one sequence
 * on one database: each step relies on rows left by the steps before. The validation test needs no
 * database and runs its tables through both the single-field checks and validateTaxSettings, which
 * must agree.
 */
#include <gtest/gtest.h>

#include "TaxRules.h"
#include "TaxSettings.h"
#include "TestSupport.h"

TEST(TaxSettingsStore, SavesPerBookAndGoesWithTheBook) {
    TestProgram p;
    TDM& dm = *p.dm; // its connect made the table the new file lacked
    const int book = p.addBook(2025, true);
    const int other = p.addBook(2026, false);
    // A book with nothing saved yields an empty result, not default settings.
    EXPECT_FALSE(dm.taxSettings(book));

    TaxSettings s;
    s.object = TaxObject::IncomeLessExpenses;
    s.rate = 750;
    s.employees = true;
    s.oktmo = QStringLiteral("45378000001");
    s.fixedContributionsFromQ1 = true;
    dm.saveTaxSettings(book, s);
    dm.saveTaxSettings(other, defaultTaxSettings(2026));
    EXPECT_EQ(dm.taxSettings(book), s);
    dm.connect(p.dbPath()); // every connect makes the table when a file lacks it: this one stays
    EXPECT_EQ(dm.taxSettings(book), s);

    // Filled by position, so the order of the members of TaxSettings matters here. Flags and OKTMO
    // set by the first save are now cleared, which would expose a column the second save left
    // alone.
    s = {TaxObject::Income, 725, false, QString(), false, QStringLiteral("000200030000")};
    dm.saveTaxSettings(book, s);
    EXPECT_EQ(dm.taxSettings(book), s);
    EXPECT_EQ(dm.taxSettings(other), defaultTaxSettings(2026));
    // Three saves for two books leave two rows: saving again replaces the book's row.
    EXPECT_EQ(p.scalar(QStringLiteral("SELECT count(*) FROM NALOG")), QStringLiteral("2"));

    // A book without records may be deleted: its settings must not hold it back.
    p.exec(QStringLiteral("DELETE FROM S_YEAR WHERE ID = %1").arg(book));
    EXPECT_EQ(p.scalar(QStringLiteral("SELECT count(*) FROM NALOG")), QStringLiteral("1"));
}

TEST(TaxSettingsStore, ValidatesRateAndOktmo) {
    const struct {
        QString rate;
        int hundredths; // -1: refused
        QString shown;
    } rates[] = {
        {QStringLiteral("6"), 600, QStringLiteral("6")},
        {QStringLiteral("7,5"), 750, QStringLiteral("7,5")},
        {QStringLiteral(" 7.25 "), 725, QStringLiteral("7,25")},
        {QStringLiteral("0"), 0, QStringLiteral("0")},
        {QStringLiteral("15,00"), 1500, QStringLiteral("15")},
        {QStringLiteral("15,01"), -1, {}},
        {QStringLiteral("7,125"), -1, {}},
        {QStringLiteral("-1"), -1, {}},
        {QStringLiteral("шесть"), -1, {}},
        {QString(), -1, {}},
    };
    for (const auto& c : rates) {
        // Starts at the table's mark for a refusal, so a refused text must not leave another
        // number here.
        int h = -1;
        EXPECT_EQ(parseTaxRate(c.rate, &h), c.hundredths >= 0) << c.rate.toStdString();
        EXPECT_EQ(h, c.hundredths) << c.rate.toStdString();
        if (c.hundredths >= 0) {
            EXPECT_EQ(taxRateText(h), c.shown);
        }
        // An empty OKTMO is valid, so the one message expected can only come from the rate.
        EXPECT_EQ(validateTaxSettings(c.rate, QString()).size(), c.hundredths >= 0 ? 0 : 1);
    }
    const struct {
        QString oktmo;
        bool ok;
    } codes[] = {
        {QString(), true},
        {QStringLiteral("45378000"), true},
        {QStringLiteral("45378000001"), true},
        {QStringLiteral("4537800"), false},
        {QStringLiteral("453780000"), false},
        {QStringLiteral("4537800a"), false},
        {QStringLiteral("45378000 "), false},
    };
    // Eight or eleven digits pass, and so does an empty code. A trailing space is refused here,
    // while the rate " 7.25 " is accepted.
    for (const auto& c : codes) {
        EXPECT_EQ(isValidOktmo(c.oktmo), c.ok) << c.oktmo.toStdString();
        EXPECT_EQ(validateTaxSettings(QStringLiteral("6"), c.oktmo).isEmpty(), c.ok);
    }
}
