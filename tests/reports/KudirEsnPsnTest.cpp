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

    const double e1 = expenseOf({1, 2}, false), e2 = expenseOf({3, 4}, false);
    expectLines(
        out, 1, tmpl, 1,
        {rec(4, 1, "15.01.2024\r\n12", "Продажа товаров / Договор 1 / ООО «Ромашка»", 1000.5, N),
         rec(5, 2, "10.02.2024", "Закупка / Счет 5 / ИП Петров", N, 300.25),
         rec(6, 3, "05.04.2024", "Аванс / ООО «Ромашка»", 5000, N),
         rec(7, 4, "20.05.2024\r\n7", "Торговый сбор (оплата) / Взнос / Городская администрация", N, 1200.1),
         rec(8, 5, "30.06.2024", "Расходы на ОС и НМА", N, assetsOf({1, 2})),
         tot(9, "Итого за I полугодие", incomeOf({1, 2}), e1)});
    expectLines(out, 2, tmpl, 1,
                {rec(4, 6, "10.10.2024\r\n15", "Продажа товаров / Договор 2 / ООО «Ромашка»", 7000.75, N),
                 rec(5, 7, "31.12.2024", "Закупка / Комиссия / Банк", N, 100),
                 tot(6, "Итого за II полугодие", incomeOf({3, 4}), e2),
                 tot(7, "Итого за год", incomeOf({1, 2, 3, 4}), e1 + e2)});
    EXPECT_EQ(out.style(1, "C8"), tmpl.style(1, "C4"));

    EXPECT_EQ(out.text(3, "A3"), "за I полугодие 2024 года");
    EXPECT_EQ(out.text(4, "A3"), "за II полугодие 2024 года");
    EXPECT_EQ(out.style(4, "A3"), tmpl.style(2, "A2"));
    EXPECT_EQ(out.text(3, "C8"), "Программа");
    EXPECT_EQ(out.text(3, "A9"), "Всего за отчетный (налоговый) период");
    EXPECT_DOUBLE_EQ(out.number(3, "W9"), assetsOf({1, 2}));
    EXPECT_DOUBLE_EQ(out.rowHeight(3, 9), 45.07);
    EXPECT_EQ(out.text(4, "A7"), "Всего за отчетный (налоговый) период");
    EXPECT_DOUBLE_EQ(out.number(4, "K7"), 0);
}

TEST(KudirEsn, EmptySecondHalfYearHoldsOnlyItsTotals) {
    ReportProgram p;
    addSmallYear(p);
    p.exec("DELETE FROM KNIGA WHERE KV > 2");
    CreateKudirEsn(p.env);
    ASSERT_EQ(p.dialogs.messages, QStringList());
    const ReadBook out = ReadBook::read(p.kudirPath());
    const ReadBook tmpl = ReadBook::read(p.templatePath("kudir2024esn.bhtmp"));
    expectLines(out, 2, tmpl, 1,
                {tot(4, "Итого за II полугодие", 0, 0),
                 tot(5, "Итого за год", incomeOf({1, 2}), expenseOf({1, 2}, false))});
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

    expectLines(out, 1, tmpl, 1,
                {rec(5, 1, "15.01.2024\r\n12", "Продажа товаров / Договор 1 / ООО «Ромашка»", 1000.5, N),
                 rec(6, 2, "05.04.2024", "Аванс / ООО «Ромашка»", 5000, N),
                 rec(7, 3, "10.10.2024\r\n15", "Продажа товаров / Договор 2 / ООО «Ромашка»", 7000.75, N),
                 tot(8, "Итого за налоговый период", incomeOf({1, 2, 3, 4}), N)});
    for (const char* c : {"A", "B", "C", "D"})
        EXPECT_EQ(out.style(1, QString(c) + "7"), tmpl.style(1, QString(c) + "5")) << c;
    EXPECT_EQ(out.style(1, "A8"), tmpl.style(1, "C5"));
    EXPECT_EQ(out.style(1, "D8"), tmpl.style(1, "D5"));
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
