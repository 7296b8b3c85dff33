/*
 * Runs parseTypedDate over a table of typed texts and otherYearQuestion over dates inside and
 * outside a book's year.
 */
#include <gtest/gtest.h>

#include "TypedDate.h"

// What a date box makes of a text typed or pasted into it, the shown date being 18.12.2026.
TEST(TypedDate, TextsAreReadDayFirstAndNoTextBecomesAnotherDate) {
    // The shown date lends what a text leaves out: "0506" takes its year and becomes 05.06.2026,
    // while "31" takes its month as well and becomes 31.12.2026.
    const QDate shown(2026, 12, 18);
    const struct {
        const char* text;
        QDate date; // invalid: no date
    } cases[] = {
        {"5.6.2026", {2026, 6, 5}},
        {"05.06.26", {2026, 6, 5}},
        {"5,6,26", {2026, 6, 5}},
        {"5-6-2026", {2026, 6, 5}},
        {"5 6 2026", {2026, 6, 5}},
        {"050626", {2026, 6, 5}},
        {"0506", {2026, 6, 5}},
        {"5.6.", {2026, 6, 5}},
        {" 2026-06-05 ", {2026, 6, 5}},
        {"29.2.2024", {2024, 2, 29}},
        {"1.1.99", {2099, 1, 1}},
        {"31", {2026, 12, 31}},
        {"29.2.2026", {}},
        {"31.4", {}},
        {"5..6", {}},
        {"5.6.202", {}},
        {"5.6.2026.1", {}},
        {"506", {}},
        {"0", {}},
        {"5.13", {}},
        {"", {}},
        {"пять", {}},
        {"٥.٦.٢٠٢٦", {}},
    };
    for (const auto& c : cases) {
        const auto d = parseTypedDate(QString::fromUtf8(c.text), shown);
        // A refused text yields no value, which value_or turns into an invalid QDate equal to the
        // `{}` of the table, so one comparison covers both kinds of row.
        EXPECT_EQ(d.value_or(QDate()), c.date) << c.text;
    }
}

TEST(TypedDate, OnlyADateOutsideTheBooksYearIsAskedAbout) {
    EXPECT_EQ(otherYearQuestion(QDate(2025, 6, 5), 2026),
              QString::fromUtf8("Дата 05.06.2025 не из 2026 года — года книги.\r\nСохранить с этой датой?"));
    EXPECT_TRUE(otherYearQuestion(QDate(2026, 1, 1), 2026).isEmpty());
    EXPECT_TRUE(otherYearQuestion(QDate(2025, 1, 1), 0).isEmpty()) << "no book, nothing to compare with";
}
