/*
 * Gathers the active book's tax figures by running one query per register and adding each counted
 * amount to the quarter it belongs to. The book's row is found first, since its ID filters each
 * later register query. Records, assets and trade fees then fill the quarterly sums, and the
 * contribution payments are attached as a list. Apart from this, two pure functions split an
 * asset's yearly cost between half-years, and two methods pass the tax settings on to the free
 * functions with the connection.
 */
#include "TaxFigures.h"

#include "DataM.h"
#include "DbError.h"
#include "Functions.h"

namespace {

// A quarter booked on a record, or -1 for a record outside the quarters.
int quarterIndex(const Field& kv) {
    // The quarter is tested as a 64-bit value, so an oversized number cannot turn into a valid
    // quarter when narrowed. Quarter 1 gives index 0, quarter 4 gives 3, NULL or 7 gives -1.
    const qint64 q = kv.asInteger();
    return q >= 1 && q <= 4 ? int(q) - 1 : -1;
}

} // namespace

// A half-year counts only when both its quarters lie inside the range and the asset is in use in
// at least one of them. The range 2 to 4 can therefore count the second half only.
int halfYearsOfUse(qint64 kv, qint64 kva, int firstQuarter, int lastQuarter) {
    int n = 0;
    for (const QuarterRange half : {QuarterRange{1, 2}, QuarterRange{3, 4}})
        if (half.first >= firstQuarter && half.last <= lastQuarter && quartersOfUse(kv, kva, half) > 0) ++n;
    return n;
}

Money halfYearShare(qint64 kv, qint64 kva, Money sumKva, int half) {
    // SUM_KVA is the share of a single quarter, so the year's amount is that share times the
    // quarters in use.
    const Money year = sumKva * quartersOfUse(kv, kva, {1, 4});
    // In use in one half-year only: all of it there.
    if (halfYearsOfUse(kv, kva, 1, 4) < 2)
        return halfYearsOfUse(kv, kva, 2 * half - 1, 2 * half) ? year : Money();
    // Dividing before multiplying drops the part below a kopeck, which is 100 units. A year of 30
    // 100 units gives 15 000 to the first half and 15 100 to the second, so the two always add up
    // to the year.
    const Money first = Money::fromUnits(year.units() / 200 * 100);
    return half == 1 ? first : year - first;
}

std::optional<TaxSettings> TDM::taxSettings(int yearId) {
    return loadTaxSettings(FDConn, yearId);
}

// The member hides the free function of the same name, so the call needs the leading "::" or it
// would look up the member instead.
void TDM::saveTaxSettings(int yearId, const TaxSettings& settings) {
    ::saveTaxSettings(FDConn, yearId, settings);
}

TaxBookFigures TDM::taxBookFigures() {
    TaxBookFigures f;
    Query q(FDConn);
    q.setSql(QStringLiteral("SELECT * FROM S_YEAR WHERE DEFLT = ") + sqlQuote(QStringLiteral("*")));
    q.open();
    if (q.eof()) throw AppError(QStringLiteral("Нет активной книги."));
    // All that is needed from S_YEAR is read before the same query object is given its next text,
    // which replaces this row.
    f.yearId = int(q.field(QStringLiteral("ID")).asInteger());
    f.year = int(q.field(QStringLiteral("YEAR")).asInteger());
    f.line030 = q.field(QStringLiteral("R1S030")).asMoney();
    // The column names carry the line number padded to three digits, S020 to S110. Zero and
    // negative losses add nothing.
    for (int line = 20; line <= 110; line += 10) {
        const Money loss = q.field(QStringLiteral("S%1").arg(line, 3, 10, QLatin1Char('0'))).asMoney();
        if (loss > Money()) f.earlierLosses += loss;
    }
    const QString book = QString::number(f.yearId);

    q.setSql(QStringLiteral("SELECT TYPE FROM S_ORG"));
    q.open();
    // Without an organisation row the book is treated as a sole trader's.
    f.company = !q.eof() && q.field(0).asString() == QLatin1String("ul");

    {
        // Read in place: the status bar sums the whole register on every change of book, each amount
        // rounded as the book rounds it before it is added.
        SteppedStatement records(
            FDConn, QStringLiteral("SELECT KV, TYPE, SUMM FROM KNIGA WHERE UCHET = 1 AND YEAR_ID = ") + book);
        while (records.step()) {
            const DbValue kv = records.value(0);
            const int i = quarterIndex(Field(&kv));
            // Records outside the four quarters are left out of the totals, and so are those whose
            // type is neither "+" nor "-".
            if (i < 0) continue;
            const std::string_view type = records.text(1);
            if (type == "+")
                f.income[size_t(i)] += records.money(2);
            else if (type == "-")
                f.expenses[size_t(i)] += records.money(2);
        }
    }
    // The quarter share is added whole to each quarter of use, not divided: a SUM_KVA of 500 with
    // use in quarters 2 to 4 adds 500 three times, 1 500 for the year.
    q.setSql(QStringLiteral("SELECT KV, KVA, SUM_KVA FROM OSNMA WHERE UCHET = 1 AND YEAR_ID = ") + book);
    q.openForward();
    for (; !q.eof(); q.next())
        for (int i = 0; i < 4; ++i)
            if (quartersOfUse(q.field(0).asInteger(), q.field(1).asInteger(), {i + 1, i + 1}) > 0)
                f.expenses[size_t(i)] += q.field(2).asMoney();
    q.setSql(QStringLiteral("SELECT KV, SUMM FROM TORG WHERE UCHET = 1 AND YEAR_ID = ") + book);
    q.openForward();
    for (; !q.eof(); q.next())
        if (const int i = quarterIndex(q.field(0)); i >= 0) f.tradeFees[size_t(i)] += q.field(1).asMoney();

    f.contributions = contributionPayments(f.yearId);
    return f;
}

std::vector<ContributionPayment> TDM::contributionPayments(int yearId) {
    std::vector<ContributionPayment> list;
    Query q(FDConn);
    // The ID breaks ties between payments of the same date, which keeps their order the same from
    // call to call.
    q.setSql(
        QStringLiteral("SELECT DATE, PERIOD, TYPE, OPS, DOC_NUM FROM OPS WHERE UCHET = 1 AND YEAR_ID = %1 "
                       "ORDER BY DATE, ID")
            .arg(yearId));
    q.openForward();
    for (; !q.eof(); q.next()) {
        ContributionPayment p;
        p.date = isoToDate(q.field(0).asString());
        // A period that is empty or not a number becomes 0, the value that stands for no year.
        p.forYear = q.field(1).asString().trimmed().toInt();
        p.kind = q.field(2).asString();
        p.amount = q.field(3).asMoney();
        p.document = q.field(4).asString();
        list.push_back(p);
    }
    return list;
}
