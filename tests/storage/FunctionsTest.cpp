/*
 * Pins down the date, version, Base64 and choice helpers and the Money type by example: tables of
 * inputs for date parts and date parsing, single checks for the rest. Bad dates come back as a
 * fixed fallback date, while Money arithmetic that leaves its range throws. Money counts in units
 * of one ten-thousandth, so the expected figures are written as units through fromUnits.
 */
#include <gtest/gtest.h>

#include <QVersionNumber>

#include "Functions.h"
#include "Money.h"

#include <limits>

TEST(Functions, QuarterOfDate) {
    struct Case {
        QDate d;
        int q;
    };
    for (const Case& c : {Case{QDate(2024, 3, 31), 1}, Case{QDate(2024, 4, 1), 2},
                          Case{QDate(2024, 9, 30), 3}, Case{QDate(2024, 10, 1), 4}}) {
        // Part 4 is the quarter, tried on both sides of a quarter's edge: 31 March gives 1 and 1
        // April gives 2.
        EXPECT_EQ(getDatePart(4, c.d), c.q) << c.d.toString().toStdString();
    }
    EXPECT_EQ(getDatePart(1, QDate(2024, 3, 7)), 2024);
    EXPECT_EQ(getDatePart(2, QDate(2024, 3, 7)), 3);
    EXPECT_EQ(getDatePart(3, QDate(2024, 3, 7)), 7);
    // A part code outside 1 to 4 gives 0.
    EXPECT_EQ(getDatePart(5, QDate(2024, 3, 7)), 0);
}

TEST(Functions, DateTexts) {
    struct Case {
        const char* format;
        const char* text;
        QDate expected;
    };
    // Separators must match the format, the whole text must be used up and the day must exist, so
    // 2024-02-30 fails. A space may stand for a leading zero, and the format's letters work in
    // either case.
    const Case cases[] = {
        {"dd.mm.yyyy", "07.03.2024", QDate(2024, 3, 7)},
        {"dd.mm.yyyy", "07-03-2024", zeroDate()},
        {"YYYY-MM-DD", "2024-03-07", QDate(2024, 3, 7)},
        {"YYYY-MM-DD", "2024-02-30", zeroDate()},
        {"YYYY-MM-DD", "", zeroDate()},
        {"DD.MM.YYYY", " 7. 3.2024", QDate(2024, 3, 7)},
        {"DD.MM.YYYY", "07.03.2024x", zeroDate()},
        {"DD.MM.YYYY", "07.03.", zeroDate()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(strToDateFmt(QString::fromUtf8(c.format), QString::fromUtf8(c.text)), c.expected) << c.text;

    EXPECT_EQ(isoToDisplayDate(QStringLiteral("2024-03-07")), QStringLiteral("07.03.2024"));
    EXPECT_EQ(isoToDisplayDate(QString()), QStringLiteral("30.12.1899"));
    EXPECT_EQ(dateToIso(QDate(2024, 3, 7)), QStringLiteral("2024-03-07"));
    EXPECT_EQ(isoToDate(dateToIso(QDate(2024, 3, 7))), QDate(2024, 3, 7));
    EXPECT_EQ(dateInWords(QStringLiteral("31.12.2024")), QStringLiteral("31 декабря 2024"));
    EXPECT_EQ(dateInWords(QStringLiteral("01.01.2024")), QStringLiteral("1 января 2024"));
    EXPECT_EQ(dateInWords(QStringLiteral("junk")), QStringLiteral("30 декабря 1899"));
}

TEST(Functions, VersionAndBase64) {
    // The update check and the installer's signature compare it as a version number.
    qsizetype end = 0;
    EXPECT_FALSE(QVersionNumber::fromString(getAppVersion(), &end).isNull());
    // fromString stops at the first character that is not part of a number, so a suffix such as
    // "-beta" would leave end short of the size.
    EXPECT_EQ(end, getAppVersion().size());

    EXPECT_EQ(encodeBase64(QString()), QString());
    EXPECT_EQ(encodeBase64(QStringLiteral("INN=")), QStringLiteral("SU5OPQ=="));
    // The letter is encoded from its two UTF-8 bytes, D0 81, which give three characters and one
    // padding sign.
    EXPECT_EQ(encodeBase64(QStringLiteral("Ё")), QStringLiteral("0IE="));
    // 500 bytes make 668 characters, long enough to show line wrapping if the encoder did any.
    const QString longText = encodeBase64(QString(500, QLatin1Char('x')));
    EXPECT_FALSE(longText.contains(QLatin1Char('\n')));
    EXPECT_EQ(iif(true, 1, 2), 1);
    EXPECT_EQ(iif(false, 1, 2), 2);
}

TEST(Money, SumsExactlyAndFormats) {
    Money total;
    for (int i = 0; i < 10; ++i)
        total += Money::fromDouble(0.1);
    // Each 0.1 becomes exactly 1000 units, so ten make 10000, where a running sum of doubles would
    // drift.
    EXPECT_EQ(total, Money::fromUnits(10000));
    const QLocale ru(QLocale::Russian, QLocale::Russia);
    EXPECT_EQ(Money::fromDouble(200.5).toPlainString(ru), QStringLiteral("200,5"));
    EXPECT_EQ(Money::fromDouble(1500).toPlainString(ru), QStringLiteral("1500"));
    EXPECT_EQ(Money::fromDouble(-0.25).toPlainString(ru), QStringLiteral("-0,25"));
    EXPECT_EQ(Money::fromDouble(1500).toCurrencyString(ru), ru.toCurrencyString(1500.0));
    Money m;
    EXPECT_TRUE(Money::parse(QStringLiteral("1 500,50").remove(QLatin1Char(' ')), &m));
    EXPECT_EQ(m, Money::fromUnits(15005000));
    EXPECT_FALSE(Money::parse(QStringLiteral("abc"), &m));
}

// A total that does not fit must never wrap round into a plausible figure.
TEST(Money, ArithmeticOutOfRangeThrowsInsteadOfWrapping) {
    const Money max = Money::fromUnits(std::numeric_limits<qint64>::max());
    const Money min = Money::fromUnits(std::numeric_limits<qint64>::min());
    const Money one = Money::fromUnits(1);
    EXPECT_THROW(max + one, MoneyOverflow);
    EXPECT_THROW(min - one, MoneyOverflow);
    Money m = max;
    EXPECT_THROW(m += one, MoneyOverflow);
    EXPECT_EQ(m, max) << "a failed sum leaves the total as it was";
    EXPECT_EQ(max - one + one, max);
    // The lowest value has no positive counterpart in qint64, so formatting cannot simply negate
    // it.
    EXPECT_EQ(min.toPlainString(QLocale::c()), QStringLiteral("-922337203685477.5808"));
    // 922337203685477.6 lies just above the largest amount, 922337203685477.5807.
    for (double d : {1.0e20, -1.0e20, 922337203685477.6, std::numeric_limits<double>::infinity()})
        EXPECT_THROW(Money::fromDouble(d), MoneyOverflow) << d;
    EXPECT_THROW(Money::fromRoubles(922337203685478), MoneyOverflow);
    // Text that is no number makes parse return false, but a number too large for the type throws.
    EXPECT_THROW(Money::parse(QStringLiteral("99999999999999999999.99"), &m), MoneyOverflow);
    // The last whole rouble that fits is 5807 units below the maximum; one more rouble, 10000
    // units, would pass it.
    EXPECT_EQ(Money::fromRoubles(922337203685477), Money::fromUnits(9223372036854770000));
}
