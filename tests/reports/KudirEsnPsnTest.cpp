#include <cmath>

#include <gtest/gtest.h>

#include "ReportTestSupport.h"

namespace {
constexpr double N = NAN;

QStringList innCells(int row, int n) {
    QStringList c;
    for (int i = 0; i < n; ++i)
        c << colLetter(i * 2) + QString::number(row);
    return c;
}
} // namespace

// Half-years instead of quarters, no trade fees, the INN in row 25 every second column whatever
// the organisation's type, and no KPP.
TEST(KudirEsn, HalfYearsWithTheirTotalsAndAssets) {
    ReportProgram p;
    addSmallYear(p, "ul");
    CreateKudirEsn(p.env);
    ASSERT_EQ(p.dialogs.messages, QStringList());
    EXPECT_EQ(p.shell.opened, QStringList{p.kudirPath()});
    const ReadBook out = ReadBook::read(p.kudirPath(), true);
    const ReadBook tmpl = ReadBook::read(p.templatePath("kudir2024esn.bhtmp"), true);
    const QStringList t = tmpl.titles();
    EXPECT_EQ(out.titles(),
              (QStringList{t[0], t[1] + " стр.1", t[1] + " стр.2", t[2] + " стр.1", t[2] + " стр.2"}));

    const QStringList title = QStringList{"H16", "BB16", "BG16", "BJ16", "BB17", "U19"} + innCells(25, 10) +
                              QStringList{"A31", "A33"};
    EXPECT_EQ(out.changedCells(0, tmpl, 0), title);
    EXPECT_EQ(out.text(0, "H16") + "|" + out.text(0, "BB16") + "|" + out.text(0, "BG16") + "|" +
                  out.text(0, "BJ16"),
              "2024|24|01|15");
    EXPECT_EQ(out.text(0, "U19"), "ООО \"Вектор\"");
    EXPECT_EQ(out.text(0, "A25") + out.text(0, "S25"), "78");
    EXPECT_EQ(out.text(0, "A33"), kBank2);

    // The assets of quarter 2, in use for three quarters of the year (3 × 5 000 = 15 000): the
    // agricultural tax's period is the half-year, so the year's part goes in equal shares over the two
    // half-years of use, 7 500 each (not one quarter share and two).
    const double e1 = expenseOf({1, 2}, false) - assetExpenseOf({1, 2}) + 7500,
                 e2 = expenseOf({3, 4}, false) - assetExpenseOf({3, 4}) + 7500;
    expectLines(
        out, 1, tmpl, 1,
        {rec(5, 1, "15.01.2024\r\n12", "Продажа товаров / Договор 1 / ООО «Ромашка»", 1000.5, N),
         rec(6, 2, "10.02.2024", "Закупка / Счет 5 / ИП Петров", N, 300.25),
         rec(7, 3, "05.04.2024", "Аванс / ООО «Ромашка»", 5000, N),
         rec(8, 4, "20.05.2024\r\n7", "Торговый сбор (оплата) / Взнос / Городская администрация", N, 1200.1),
         rec(9, 5, "30.06.2024", "Расходы на ОС и НМА", N, 7500),
         tot(10, "Итого за I полугодие", incomeOf({1, 2}), e1)});
    expectLines(out, 2, tmpl, 1,
                {rec(5, 6, "10.10.2024\r\n15", "Продажа товаров / Договор 2 / ООО «Ромашка»", 7000.75, N),
                 rec(6, 7, "31.12.2024", "Закупка / Комиссия / Банк", N, 100),
                 rec(7, 8, "31.12.2024", "Расходы на ОС и НМА", N, 7500),
                 tot(8, "Итого за II полугодие", incomeOf({3, 4}), e2),
                 tot(9, "Итого за год", incomeOf({1, 2, 3, 4}), e1 + e2)});
    EXPECT_DOUBLE_EQ(e1 + e2, 1600.35 + 15000);
    EXPECT_EQ(out.style(1, "C9"), tmpl.style(1, "C5"));

    // Section II: a copy for the first half-year and one for the year, listing both assets with their
    // half-years of use and the amounts section I counts up to the copy's end (the program's 3 000
    // of the year: 1 500, then 3 000).
    EXPECT_EQ(out.text(3, "A3"), "за I полугодие 2024 года");
    EXPECT_EQ(out.text(4, "A3"), "за 2024 год");
    EXPECT_EQ(out.style(4, "A3"), tmpl.style(2, "A2"));
    for (int h : {1, 2}) {
        SCOPED_TRACE(h);
        const int s = 2 + h;
        EXPECT_EQ(out.text(s, "C7"), "Станок");
        EXPECT_EQ(out.text(s, "C8"), "Программа");
        EXPECT_EQ(out.value(s, "A8"), 2);
        EXPECT_EQ(out.value(s, "Q7"), h);
        EXPECT_EQ(out.value(s, "Y8"), 1500 * h);
        EXPECT_EQ(out.text(s, "A9"), "Всего за отчетный (налоговый) период");
        EXPECT_DOUBLE_EQ(out.number(s, "W9"), 5000);
        EXPECT_DOUBLE_EQ(out.number(s, "Y9"), 7500 * h);
        // Four lines of 9-point type in A:B ("Всего за", "отчетный", "(налоговый)", "период"):
        // more than the form's 45.07 pt.
        EXPECT_DOUBLE_EQ(out.rowHeight(s, 9), 47.9);
    }
}

TEST(KudirEsn, EmptySecondHalfYearHoldsOnlyItsTotals) {
    ReportProgram p;
    addSmallYear(p);
    p.exec("DELETE FROM KNIGA WHERE KV > 2");
    p.exec("DELETE FROM OSNMA");
    CreateKudirEsn(p.env);
    ASSERT_EQ(p.dialogs.messages, QStringList());
    const ReadBook out = ReadBook::read(p.kudirPath());
    const ReadBook tmpl = ReadBook::read(p.templatePath("kudir2024esn.bhtmp"));
    expectLines(
        out, 2, tmpl, 1,
        {tot(5, "Итого за II полугодие", 0, 0),
         tot(6, "Итого за год", incomeOf({1, 2}), expenseOf({1, 2}, false) - assetExpenseOf({1, 2}))});
}

TEST(KudirPsn, IncomeOnlyWithThePatentTerm) {
    ReportProgram p;
    addSmallYear(p, "ip");
    CreateKudirPsn(p.env);
    ASSERT_EQ(p.dialogs.messages, QStringList());
    EXPECT_EQ(p.shell.opened, QStringList{p.kudirPath()});
    const ReadBook out = ReadBook::read(p.kudirPath(), true);
    const ReadBook tmpl = ReadBook::read(p.templatePath("kudir2024psn.bhtmp"), true);
    EXPECT_EQ(out.titles(), tmpl.titles().mid(0, 2));

    const QStringList title = QStringList{"H15", "BB15", "BG15", "BJ15", "BB16", "U18"} + innCells(24, 12) +
                              QStringList{"Q27", "O32", "A39", "A41"};
    EXPECT_EQ(out.changedCells(0, tmpl, 0), title);
    EXPECT_EQ(out.text(0, "Q27"), "1234567890");
    // The term opens with the Latin "c".
    EXPECT_EQ(out.text(0, "O32"), QString::fromUtf8("c 1 февраля 2024 г. по 31 декабря 2024 г."));
    EXPECT_EQ(out.text(0, "O32").at(0).unicode(), 0x63);
    EXPECT_EQ(out.text(0, "A39"), kBank1 + ";");
    EXPECT_EQ(out.text(0, "A41"), kBank2);

    // The income of 15 January came before the term (from 1 February) and is not patent income.
    expectLines(out, 1, tmpl, 1,
                {rec(5, 1, "05.04.2024", "Аванс / ООО «Ромашка»", 5000, N),
                 rec(6, 2, "10.10.2024\r\n15", "Продажа товаров / Договор 2 / ООО «Ромашка»", 7000.75, N),
                 tot(7, "Итого за налоговый период", incomeOf({2, 4}), N)});
    for (const char* c : {"A", "B", "C", "D"})
        EXPECT_EQ(out.style(1, QString(c) + "6"), tmpl.style(1, QString(c) + "5")) << c;
    EXPECT_EQ(out.style(1, "A7"), tmpl.style(1, "C5"));
    EXPECT_EQ(out.style(1, "D7"), tmpl.style(1, "D5"));
}

// The term limits the income on the side it is given; an empty or unreadable side limits nothing
// and prints nothing: never the zero date.
TEST(KudirPsn, TheTermLimitsTheIncomeAndPrintsOnlyWhatIsKnown) {
    struct Case {
        QString from, to, text; // text empty: O32 keeps the template's content
        std::vector<QString> dates;
        double total;
    };
    const std::vector<Case> cases = {
        {"", "", "", {"15.01.2024\r\n12", "05.04.2024", "10.10.2024\r\n15"}, incomeOf({1, 2, 4})},
        {"01.04.2024", "", "c 1 апреля 2024 г.", {"05.04.2024", "10.10.2024\r\n15"}, incomeOf({2, 4})},
        {"", "30.06.2024", "по 30 июня 2024 г.", {"15.01.2024\r\n12", "05.04.2024"}, incomeOf({1, 2})},
        {"05.04.2024", "05.04.2024", "c 5 апреля 2024 г. по 5 апреля 2024 г.", {"05.04.2024"}, incomeOf({2})},
        {"не дата",
         "31.13.2024",
         "",
         {"15.01.2024\r\n12", "05.04.2024", "10.10.2024\r\n15"},
         incomeOf({1, 2, 4})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.from + " - " + c.to).toStdString());
        ReportProgram p;
        addSmallYear(p, "ip");
        p.setBook("DATE_S=" + sqlQuote(c.from) + ", DATE_E=" + sqlQuote(c.to));
        CreateKudirPsn(p.env);
        ASSERT_EQ(p.dialogs.messages, QStringList());
        const ReadBook out = ReadBook::read(p.kudirPath());
        const ReadBook tmpl = ReadBook::read(p.templatePath("kudir2024psn.bhtmp"));
        if (c.text.isEmpty())
            EXPECT_EQ(out.value(0, "O32"), tmpl.value(0, "O32"));
        else
            EXPECT_EQ(out.text(0, "O32"), c.text);
        int row = 5;
        for (const QString& date : c.dates)
            EXPECT_EQ(out.text(1, "B" + QString::number(row++)), date);
        EXPECT_EQ(out.text(1, "A" + QString::number(row)), "Итого за налоговый период");
        EXPECT_DOUBLE_EQ(out.number(1, "D" + QString::number(row)), c.total);
    }
}

TEST(KudirPsn, BookWithoutIncomeHoldsOnlyTheTotal) {
    ReportProgram p;
    addSmallYear(p, "ip");
    p.exec("DELETE FROM KNIGA WHERE TYPE = '+'");
    CreateKudirPsn(p.env);
    ASSERT_EQ(p.dialogs.messages, QStringList());
    const ReadBook out = ReadBook::read(p.kudirPath());
    expectLines(out, 1, ReadBook::read(p.templatePath("kudir2024psn.bhtmp")), 1,
                {tot(5, "Итого за налоговый период", 0, N)});
}
