#include <algorithm>

#include "ReportTestSupport.h"

// The organisation's two bank accounts; joined they run past 90 characters, so the title page
// gets two bank lines: the first account with the "; " separator's semicolon, then the second.
const QString kBank1 =
    "р/с 40802810000000000001 в ПАО «Первый банк», г. Москва, БИК 044525001, к/с 30101810400000000001";
const QString kBank2 = "р/с 40802810000000000002 в АО «Второй банк», г. Тула, БИК 047003002";

// Quarter 1: an income with a client and an operation from the reference books, an expense whose
// client has no reference entry, an income that does not count (UCHET 0).
// Quarter 2: an income whose operation has no entry and whose document number is blank, an expense
// of the operation "Торговый сбор" that has a reference name; two assets paid, each in use for three
// quarters (4000 + 1000 per quarter in quarters 2, 3 and 4), one more asset that does not count.
// Quarter 3: only a trade-fee payment (and one that does not count).
// Quarter 4: an income and an expense on the last day of the year.
// Another, inactive book holds a record that must never appear.
const std::vector<Rec> kRecords = {
    {1, "+", "2024-01-15", "1000.50", "romashka", "sale", "Договор 1", "12", 1},
    {1, "-", "2024-02-10", "300.25", "ИП Петров", "buy", "Счет 5", "", 1},
    {1, "+", "2024-03-01", "200", "romashka", "sale", "Не в учете", "", 0},
    {2, "+", "2024-04-05", "5000", "romashka", "nosuch", "Аванс", "  ", 1},
    {2, "-", "2024-05-20", "1200.10", "Городская администрация", "Торговый сбор", "Взнос", "7", 1},
    {4, "+", "2024-10-10", "7000.75", "romashka", "sale", "Договор 2", "15", 1},
    {4, "-", "2024-12-31", "100", "Банк", "buy", "Комиссия", "", 1},
};
const std::vector<TorgRec> kTorg = {
    {3, "2024-08-01", "1500", "III квартал 2024", "77", 1},
    {3, "2024-08-02", "999", "не в учете", "78", 0},
};
// name, kv, pay, reg, use, stoim, srok, ostat, kva, dolPer, dolKva, sumKva, sumPer, sumPred, sumPosl, rea;
// uchet
const std::vector<std::pair<QStringList, int>> kAssets = {
    {{"Станок", "2", "2024-05-15", "", "2024-06-01", "12000", "5", "0", "3", "100", "33.33", "4000", "12000",
      "0", "0", ""},
     1},
    {{"Программа", "2", "2024-06-10", "2024-06-11", "2024-06-12", "3000", "2", "150.5", "3", "100", "33.33",
      "1000", "3000", "-250.5", "0", "2024-12-01"},
     1},
    {{"Не в учете", "2", "2024-06-20", "", "", "777", "1", "0", "1", "100", "100", "777", "777", "0", "0",
      ""},
     0},
};

void setOrg(ReportProgram& p, const QString& type) {
    p.exec("DELETE FROM S_ORG");
    if (type == "ul")
        p.addOrg(type, "ООО \"Вектор\"", "7712345678", "771201001", kBank1 + "\r\n" + kBank2);
    else
        p.addOrg(type, "Иванов Иван Иванович", "771234567890", "", kBank1 + "\r\n" + kBank2);
    p.exec("UPDATE S_ORG SET OKPO='0123456789'");
}

void addSmallYear(ReportProgram& p, const QString& orgType) {
    setOrg(p, orgType);
    QStringList years;
    for (int k = 2; k <= 11; ++k)
        years << QString("G%1=%2").arg(k * 10, 3, 10, QChar('0')).arg(2024 - k + 1);
    p.setBook("DATE='15.01.2024', R1S030=250, S030=3000, PATENT='1234567890', DATE_S='01.02.2024', "
              "DATE_E='31.12.2024', " +
              years.join(", "));
    p.addClient("romashka", "ООО «Ромашка»");
    p.addOper("sale", "Продажа товаров");
    p.addOper("buy", "Закупка");
    p.addOper("Торговый сбор", "Торговый сбор (оплата)");
    for (const Rec& r : kRecords)
        p.addKniga(p.year, r.kv, r.type, r.date, r.summ, r.client, r.oper, r.osnov, r.doc, r.uchet);
    for (const TorgRec& t : kTorg)
        p.addTorg(t.kv, t.date, t.summ, t.period, t.doc, t.uchet);
    for (const auto& [a, uchet] : kAssets)
        p.addAsset(a, uchet);
    const int old = p.addBook(2023, false, "КУДИР 2023");
    p.addKniga(old, 1, "+", "2023-03-03", "99999", "romashka", "sale", "Прошлый год", "1");
}

double incomeOf(std::initializer_list<int> kvs) {
    qint64 u = 0;
    for (const Rec& r : kRecords)
        if (r.uchet == 1 && r.type == "+" && std::count(kvs.begin(), kvs.end(), r.kv)) u += units(r.summ);
    return money(u);
}

double expenseOf(std::initializer_list<int> kvs, bool withTorg) {
    qint64 u = 0;
    for (const Rec& r : kRecords)
        if (r.uchet == 1 && r.type != "+" && std::count(kvs.begin(), kvs.end(), r.kv)) u += units(r.summ);
    if (withTorg)
        for (const TorgRec& t : kTorg)
            if (t.uchet == 1 && std::count(kvs.begin(), kvs.end(), t.kv)) u += units(t.summ);
    return money(u) + assetExpenseOf(kvs);
}

double assetExpenseOf(std::initializer_list<int> kvs) {
    qint64 u = 0;
    for (const auto& [a, uchet] : kAssets) {
        const int kv = a[1].toInt(), kva = a[8].toInt();
        for (int q : kvs)
            if (uchet == 1 && q >= kv && q > 4 - kva) u += units(a[11]);
    }
    return money(u);
}

double assetsOf(std::initializer_list<int> kvs, int column) {
    qint64 u = 0;
    for (const auto& [a, uchet] : kAssets)
        if (uchet == 1 && std::count(kvs.begin(), kvs.end(), a[1].toInt())) u += units(a[column]);
    return money(u);
}
