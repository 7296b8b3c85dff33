/*
 * Turns the income and expense, asset, trade fee and contribution registers into SQL text and
 * filled grid rows, with a RegisterDesc per register saying how. registerStatement composes the
 * query; layoutRegister then walks its open result through RowFields, adding quarter headings
 * while the descriptor's filler writes cells and sums amounts into a vector that fillTotals shows
 * in a one-row grid. fillRecordRow writes a single record for callers that place rows themselves,
 * and registerTotals sums amounts already held in RegisterKeys. Field names, enumerator positions,
 * grid columns and the order of totals depend on each other, so a change to one has to be carried
 * through the others.
 */
#include "RegisterLayout.h"

#include "ContributionProposal.h"
#include "Functions.h"
#include "StringGridModel.h"

namespace {

// RowFields::f hands out this value by address for a missing column or a finished query, so it
// lives at namespace scope and not inside the call.
const DbValue kNull;

// Positions in RegisterDesc::fieldNames shared by every register.
enum CommonField { fID = 0, fYEAR_ID = 1, fKV = 2 };

// An empty string counts as blank too, because the loop then finds nothing to reject.
bool blank(const QString& s) {
    for (QChar c : s)
        if (!c.isSpace()) return false;
    return true;
}

QString quarterHeading(qint64 kv) {
    return QString::number(kv) + QStringLiteral(" квартал");
}

// Grows the grid just enough to hold row r and never shrinks it.
void ensureRow(StringGridModel& grid, int r) {
    if (r >= grid.rowCount()) grid.setRowCount(r + 1);
}

// Keeps the grid's change signals suspended for the whole fill, also when a row fails to read.
struct FillScope {
    StringGridModel& grid;
    explicit FillScope(StringGridModel& g) : grid(g) { grid.beginFill(); }
    ~FillScope() { grid.endFill(); }
};

// The walk every register shares: a heading row before the first row of each quarter that has rows,
// the record rows below it, then any spare rows removed from the bottom up. The grid grows row by
// row, so the rows may come from a forward walk whose number is not known in advance.
template <class Fill> void layoutRows(Query& q, const RowFields& rf, StringGridModel& grid, Fill&& fill) {
    // Must come before the first change to the grid; from here on, an exception thrown by a read
    // or by the filler still reaches endFill.
    const FillScope scope(grid);
    grid.setRowCount(0);
    // The four extra rows leave room for one heading per quarter. The real growth is done by
    // ensureRow, so a record count that is too low does no harm.
    grid.reserveRows(q.recordCount() + 4);
    q.first();
    qint64 quarter = 0;
    int offset = 0;
    if (!q.eof()) {
        // A first record with a quarter above zero puts its heading in row 0 and moves the records
        // down by one. Quarters 1, 1, 3 give heading 0, records 1 and 2, heading 3, record 4.
        // Records with a NULL or zero quarter get no heading.
        const qint64 kv = rf.f(fKV).asInteger();
        if (kv > 0) {
            quarter = kv;
            ensureRow(grid, 0);
            grid.setCell(2, 0, quarterHeading(kv));
            offset = 1;
        }
    }
    // Every row of a register carries the same book ID: keep one string for all of them.
    qint64 lastYear = 0;
    QString lastYearText;
    // Tells "nothing cached yet" from a cached ID of 0; without it a first ID of 0 would equal
    // lastYear and be written as an empty text.
    bool haveYear = false;
    for (int i = 0; !q.eof(); q.next(), ++i) {
        const qint64 kv = rf.f(fKV).asInteger();
        // Only a rising quarter opens a heading, which is why the statements sort by KV ascending:
        // in the order 3, 1 the records of quarter 1 would stay under the heading of 3.
        if (kv > quarter) {
            quarter = kv;
            ensureRow(grid, i + offset);
            grid.setCell(2, i + offset, quarterHeading(kv));
            ++offset;
        }
        const int r = i + offset;
        ensureRow(grid, r);
        grid.setCell(0, r, rf.text(fID));
        const Field year = rf.f(fYEAR_ID);
        // A NULL or a value not stored as an integer is shown in its own text form and leaves the
        // cached ID as it was.
        if (year.isNull() || !std::holds_alternative<qint64>(year.value())) {
            grid.setCell(1, r, year.asString());
        } else {
            if (!haveYear || year.asInteger() != lastYear) {
                lastYear = year.asInteger();
                lastYearText = QString::number(lastYear);
                haveYear = true;
            }
            grid.setCell(1, r, lastYearText);
        }
        fill(r);
    }
    // A record is recognised by its ID in column 0 and a heading by its text in column 2, so a row
    // with both blank is spare. Going upwards keeps the indices of the rows still to be checked
    // unchanged by a deletion.
    for (int r = grid.rowCount() - 1; r >= 0; --r)
        if (grid.cellBlank(0, r) && grid.cellBlank(2, r)) DeleteGridRow(grid, r);
}

// --- income and expenses -------------------------------------------------------------------------
enum DohodField { dDATE = 3, dDOC_NUM, dCLIENT, dOPER, dUCHET, dTYPE, dSUMM, dOSNOV };

// The DohodField positions index the fieldNames of dohodRegister, and totals[0] and totals[1]
// belong to its totalsColumns entries for columns 6 and 7. Reordering either list means changing
// this filler as well.
void fillDohod(const RowFields& row, StringGridModel& grid, int r, std::vector<Money>& totals) {
    grid.setCell(2, r, row.dateDoc(dDATE, dDOC_NUM));
    grid.setCell(3, r, row.text(dCLIENT));
    grid.setCell(4, r, row.text(dOPER));
    grid.setCell(5, r, row.uchetMark(dUCHET));
    // Exactly one of columns 6 and 7 is written; the other stays empty in a fresh row.
    // RegisterModel::fetch relies on that blank cell to tell which of the two totals the record
    // has an amount for.
    const bool income = row.text(dTYPE) == QLatin1String("+");
    grid.setCell(income ? 6 : 7, r, row.amount(dSUMM, &totals[income ? 0 : 1]));
    grid.setCell(8, r, row.text(dOSNOV));
}

// --- assets ---------------------------------------------------------------------------------------
enum AktivField { aNAME = 3, aUCHET, aDATE_PAY, aDATE_USE, aSTOIM, aOSTAT, aDOL_KVA, aSUM_KVA };

// The three sums go to columns 6, 7 and 9 in that order. Column 8 holds a share, not money, and is
// not summed.
void fillAktiv(const RowFields& row, StringGridModel& grid, int r, std::vector<Money>& totals) {
    grid.setCell(2, r, row.text(aNAME));
    grid.setCell(3, r, row.uchetMark(aUCHET));
    grid.setCell(4, r, row.displayDate(row.text(aDATE_PAY)));
    const QString use = row.text(aDATE_USE);
    // This date goes round the cache of displayDate, which remembers a single date; sending both
    // columns through it would make payment and use dates push each other out on every row where
    // they differ.
    grid.setCell(5, r, blank(use) ? QString() : isoToDisplayDate(use));
    grid.setCell(6, r, row.amount(aSTOIM, &totals[0]));
    grid.setCell(7, r, row.amount(aOSTAT, &totals[1]));
    // A share, shown like the amounts beside it with two decimals; the computed one stays stored.
    const Field share = row.f(aDOL_KVA);
    grid.setCell(8, r, share.isNull() ? QString() : row.locale().toString(share.asFloat(), 'f', 2));
    grid.setCell(9, r, row.amount(aSUM_KVA, &totals[2]));
}

// --- trade fees -----------------------------------------------------------------------------------
enum TorgField { tDATE = 3, tDOC_NUM, tPERIOD, tUCHET, tSUMM };

// Only one amount is summed, so totals needs a single entry, matching the one totals column of
// torgRegister.
void fillTorg(const RowFields& row, StringGridModel& grid, int r, std::vector<Money>& totals) {
    grid.setCell(2, r, row.dateDoc(tDATE, tDOC_NUM));
    grid.setCell(3, r, row.text(tPERIOD));
    grid.setCell(4, r, row.uchetMark(tUCHET));
    grid.setCell(5, r, row.amount(tSUMM, &totals[0]));
}

// AlignLeft and AlignRight say nothing about the vertical position, so it is added here;
// AlignCenter already covers both directions.
constexpr Qt::Alignment kLeft = Qt::AlignLeft | Qt::AlignVCenter;
constexpr Qt::Alignment kRight = Qt::AlignRight | Qt::AlignVCenter;
constexpr Qt::Alignment kCenter = Qt::AlignCenter;
constexpr auto kMoney = StringGridModel::MoneyColumn;
constexpr auto kMark = StringGridModel::MarkColumn;

// The alias y serves both the selected YEAR and the WHERE condition on DEFLT. That condition also
// drops records the left join found no book for, since their y.DEFLT is NULL.
const QString kJoin = QStringLiteral("left join S_YEAR AS y ON y.ID=k.YEAR_ID ");

} // namespace

// The query must already be open, because its column names are read here, and it must outlive this
// object, which keeps only a reference. locale_ is declared before the two separators and is
// therefore ready when they are taken from it.
RowFields::RowFields(const Query& q, const QStringList& names)
    : q_(q), decimalPoint_(locale_.decimalPoint()), groupSeparator_(locale_.groupSeparator()) {
    const QStringList& cols = q.columnNames();
    idx_.reserve(names.size());
    for (const QString& n : names) {
        int found = -1;
        // Stops at the first match, so when two result columns share a name the leftmost is used.
        // A name that is not found keeps -1 and later reads as NULL.
        for (int c = 0; c < cols.size() && found < 0; ++c)
            if (cols[c].compare(n, Qt::CaseInsensitive) == 0) found = c;
        idx_.push_back(found);
    }
}

// The index is a position in the names given to the constructor, not a result column, and is not
// range-checked. Past the last row every field reads as NULL.
Field RowFields::f(int i) const {
    const int c = idx_[size_t(i)];
    return (c < 0 || q_.eof()) ? Field(&kNull) : q_.field(c);
}

QString RowFields::displayDate(const QString& iso) const {
    // Remembers just the previous date, which is enough where the rows are sorted by date within a
    // quarter. The cache is mutable so that the const fillers can use it.
    if (iso != lastIso_) {
        lastIso_ = iso;
        lastDisplay_ = fastDisplayDate(iso);
    }
    return lastDisplay_;
}

// isoToDisplayDate for the usual "YYYY-MM-DD" of a real date, by moving its digits; anything else
// takes the general road.
QString RowFields::fastDisplayDate(const QString& iso) {
    const QChar* c = iso.constData();
    auto digit = [&](int i) { return c[i] >= QLatin1Char('0') && c[i] <= QLatin1Char('9'); };
    // The length is tested first so that the fixed positions after it can be read. "2024-03-05"
    // passes and becomes "05.03.2024".
    if (iso.size() == 10 && c[4] == QLatin1Char('-') && c[7] == QLatin1Char('-') && digit(0) && digit(1) &&
        digit(2) && digit(3) && digit(5) && digit(6) && digit(8) && digit(9)) {
        auto num = [&](int i, int n) {
            int v = 0;
            for (int k = 0; k < n; ++k)
                v = v * 10 + (c[i + k].unicode() - u'0');
            return v;
        };
        // Well-formed digits are not yet a date: "2024-02-30" fails here and goes to
        // isoToDisplayDate.
        if (QDate::isValid(num(0, 4), num(5, 2), num(8, 2))) {
            const QChar out[10] = {c[8], c[9], QLatin1Char('.'), c[5], c[6], QLatin1Char('.'), c[0], c[1],
                                   c[2], c[3]};
            return QString(out, 10);
        }
    }
    return isoToDisplayDate(iso);
}

QString RowFields::dateDoc(int dateField, int docField) const {
    const QString date = displayDate(text(dateField));
    const QString doc = text(docField);
    if (blank(doc)) return date;
    QString s;
    // The 4 is the comma and three spaces of the separator, as in "05.03.2024,   17".
    s.reserve(date.size() + 4 + doc.size());
    s.append(date).append(QLatin1String(",   ")).append(doc);
    return s;
}

QString RowFields::amount(int i, Money* sum) const {
    const Field v = f(i);
    // Returns before the sum is touched, so a NULL leaves an empty cell, while a stored zero is
    // shown as "0,00" where the locale uses a comma.
    if (v.isNull()) return QString();
    // The sum takes the unrounded amount. Two amounts of 50 units each show as 0,01, yet together
    // they make 100 units, also 0,01, so the shown rows need not add up to the total.
    const Money m = v.asMoney();
    *sum += m;
    return amountText(m);
}

// The register formats an amount per row, so the digits are written straight into one string; the
// shown kopecks are rounded half away from zero, the stored amount is not touched.
QString RowFields::amountText(Money m) const {
    // The buffer code writes one UTF-16 unit per separator, so a locale with an empty or longer
    // one is left to QLocale.
    if (decimalPoint_.size() != 1 || groupSeparator_.size() != 1)
        return locale_.toString(m.toDouble(), 'f', 2);
    // Large enough for any value: the biggest quint64 leaves 16 whole digits, which with 5 group
    // separators, the point, two decimals and a minus take 25 places.
    char16_t buf[48];
    int n = sizeof(buf) / sizeof(buf[0]);
    const bool negative = m.units() < 0;
    // Negating as unsigned also works for the most negative value, whose positive counterpart does
    // not fit the signed type.
    const quint64 a = negative ? quint64(0) - quint64(m.units()) : quint64(m.units());
    // One kopeck is 100 units. For -12345650 units the remainder is 50, so 123456 becomes 123457
    // and the text is -1 234,57 with a space and a comma as separators.
    quint64 kopecks = a / 100 + (a % 100 >= 50 ? 1 : 0);
    // An amount that rounds to nothing loses its sign: -49 units show as 0,00, not -0,00.
    const bool minus = negative && kopecks > 0;
    // The text is built from its last character to its first, and n stays the index of the first
    // character written.
    buf[--n] = char16_t(u'0' + kopecks % 10);
    buf[--n] = char16_t(u'0' + kopecks / 10 % 10);
    buf[--n] = decimalPoint_.at(0).unicode();
    quint64 whole = kopecks / 100;
    int digits = 0;
    // Runs at least once, so amounts below one still get a leading 0. The separator goes in only
    // when another digit follows, which keeps 123 from starting with one.
    do {
        if (digits > 0 && digits % 3 == 0) buf[--n] = groupSeparator_.at(0).unicode();
        buf[--n] = char16_t(u'0' + whole % 10);
        whole /= 10;
        ++digits;
    } while (whole);
    if (minus) buf[--n] = u'-';
    // The length is passed explicitly, so no terminator is needed, and QString copies the
    // characters out of the local buffer.
    return QString(reinterpret_cast<const QChar*>(buf + n), qsizetype(sizeof(buf) / sizeof(buf[0])) - n);
}

// Built on the first call and kept until the program ends, so callers may hold the reference, as
// RegisterLayout's own fillers and RegisterModel depend on one unchanging description.
const RegisterDesc& dohodRegister() {
    static const RegisterDesc d = [] {
        RegisterDesc r;
        r.name = QStringLiteral("Dohod");
        r.selectLine = QStringLiteral("SELECT k.*, y.YEAR FROM KNIGA as k");
        r.joinLine = kJoin;
        // KV has to stay the first sort key, because the quarter headings are placed by watching
        // it rise.
        r.orderLine = QStringLiteral("ORDER BY KV ASC, DATE ASC");
        r.filterColumns = {QStringLiteral("DOC_NUM"), QStringLiteral("CLIENT"), QStringLiteral("OPER"),
                           QStringLiteral("OSNOV"),   QStringLiteral("DATE"),   QStringLiteral("SUMM")};
        // An income amount is one whose type is "+"; any other type counts as an expense.
        r.sql = {QStringLiteral("KNIGA"),
                 QStringLiteral("ORDER BY k.KV ASC, k.DATE ASC"),
                 r.filterColumns,
                 {QStringLiteral("CASE WHEN k.TYPE = '+' THEN k.SUMM END"),
                  QStringLiteral("CASE WHEN k.TYPE = '+' THEN NULL ELSE k.SUMM END")}};
        r.typeFilter = true;
        r.updateTag = QStringLiteral("grDohodUpdate/KNIGA");
        // After the three common fields the order must be that of DohodField; a swapped pair would
        // put values under the wrong headers without any error.
        r.fieldNames = {QStringLiteral("ID"),   QStringLiteral("YEAR_ID"), QStringLiteral("KV"),
                        QStringLiteral("DATE"), QStringLiteral("DOC_NUM"), QStringLiteral("CLIENT"),
                        QStringLiteral("OPER"), QStringLiteral("UCHET"),   QStringLiteral("TYPE"),
                        QStringLiteral("SUMM"), QStringLiteral("OSNOV")};
        r.fillRow = fillDohod;
        r.columns = {{QString(), 10, kLeft},
                     {QString(), 10, kLeft},
                     {QStringLiteral("Дата, документ"), 165, kLeft},
                     {QStringLiteral("Клиент"), 120, kLeft},
                     {QStringLiteral("Операция"), 100, kLeft},
                     {QStringLiteral("НБ"), 30, kCenter, kMark},
                     {QStringLiteral("Доход"), 110, kRight, kMoney},
                     {QStringLiteral("Расход"), 110, kRight, kMoney},
                     {QStringLiteral("Основание"), 150, kLeft}};
        r.flexColumn = 8;
        // Covers columns 0 to 7, up to the expense amounts; the flexible column 8 lies outside the
        // copied range.
        r.totalsCopied = 8;
        r.totalsLabelColumn = 4;
        // The order decides which sum is which: entry 0 receives the income and entry 1 the
        // expenses, both in fillDohod and in the two CASE expressions above.
        r.totalsColumns = {{6, 0xFF006400u}, {7, 0xFF8B0000u}};
        r.table = QStringLiteral("KNIGA");
        r.deleteTag = QStringLiteral("acDelDohodExecute");
        r.listKind = 0;
        return r;
    }();
    return d;
}

const RegisterDesc& aktivRegister() {
    static const RegisterDesc d = [] {
        RegisterDesc r;
        r.name = QStringLiteral("Aktiv");
        r.selectLine = QStringLiteral("SELECT k.*, y.YEAR FROM OSNMA as k");
        r.joinLine = kJoin;
        r.orderLine = QStringLiteral("ORDER BY KV ASC, DATE_PAY ASC");
        r.filterColumns = {QStringLiteral("NAME"),  QStringLiteral("DATE_PAY"), QStringLiteral("DATE_USE"),
                           QStringLiteral("STOIM"), QStringLiteral("DOL_KVA"),  QStringLiteral("SUM_KVA"),
                           QStringLiteral("OSTAT")};
        // Reads r.filterColumns, so it has to follow that assignment. The amount expressions stand
        // in the order of totalsColumns, since registerTotals pairs them by position.
        r.sql = {QStringLiteral("OSNMA"),
                 QStringLiteral("ORDER BY k.KV ASC, k.DATE_PAY ASC"),
                 r.filterColumns,
                 {QStringLiteral("k.STOIM"), QStringLiteral("k.OSTAT"), QStringLiteral("k.SUM_KVA")}};
        r.updateTag = QStringLiteral("grAktivUpdate/OSNMA");
        r.fieldNames = {QStringLiteral("ID"),       QStringLiteral("YEAR_ID"), QStringLiteral("KV"),
                        QStringLiteral("NAME"),     QStringLiteral("UCHET"),   QStringLiteral("DATE_PAY"),
                        QStringLiteral("DATE_USE"), QStringLiteral("STOIM"),   QStringLiteral("OSTAT"),
                        QStringLiteral("DOL_KVA"),  QStringLiteral("SUM_KVA")};
        r.fillRow = fillAktiv;
        r.columns = {{QString(), 10, kLeft},
                     {QString(), 10, kLeft},
                     {QStringLiteral("Наименование"), 150, kLeft},
                     {QStringLiteral("НБ"), 30, kCenter, kMark},
                     {QStringLiteral("Оплата"), 85, kLeft},
                     {QStringLiteral("Ввод"), 85, kLeft},
                     {QStringLiteral("Перв. стоимость"), 110, kRight, kMoney},
                     {QStringLiteral("Ост. стоимость"), 110, kRight, kMoney},
                     {QStringLiteral("% за кв."), 70, kRight},
                     {QStringLiteral("Расход"), 110, kRight, kMoney}};
        r.flexColumn = 2;
        r.totalsCopied = 10;
        r.totalsLabelColumn = 5;
        // Column 9 is the third total, not the fourth: the share in column 8 is skipped here, in
        // the amount expressions and in fillAktiv.
        r.totalsColumns = {{6, 0xFF006400u}, {7, 0xFFB8860Bu}, {9, 0xFF8B0000u}};
        r.table = QStringLiteral("OSNMA");
        r.deleteTag = QStringLiteral("acDelAktivExecute");
        r.listKind = 3;
        return r;
    }();
    return d;
}

const RegisterDesc& torgRegister() {
    static const RegisterDesc d = [] {
        RegisterDesc r;
        r.name = QStringLiteral("Torg");
        r.selectLine = QStringLiteral("SELECT k.*, y.YEAR FROM TORG as k");
        r.joinLine = kJoin;
        r.orderLine = QStringLiteral("ORDER BY KV ASC, DATE ASC");
        r.filterColumns = {QStringLiteral("DOC_NUM"), QStringLiteral("PERIOD"), QStringLiteral("DATE"),
                           QStringLiteral("SUMM")};
        // The single amount expression matches the single entry of totalsColumns; another total
        // would need one in both lists and a further sum in fillTorg.
        r.sql = {QStringLiteral("TORG"),
                 QStringLiteral("ORDER BY k.KV ASC, k.DATE ASC"),
                 r.filterColumns,
                 {QStringLiteral("k.SUMM")}};
        r.updateTag = QStringLiteral("grTorgUpdate/TORG");
        r.fieldNames = {QStringLiteral("ID"),    QStringLiteral("YEAR_ID"), QStringLiteral("KV"),
                        QStringLiteral("DATE"),  QStringLiteral("DOC_NUM"), QStringLiteral("PERIOD"),
                        QStringLiteral("UCHET"), QStringLiteral("SUMM")};
        r.fillRow = fillTorg;
        r.columns = {{QString(), 10, kLeft},
                     {QString(), 10, kLeft},
                     {QStringLiteral("Дата, документ"), 165, kLeft},
                     {QStringLiteral("Период"), 200, kLeft},
                     {QStringLiteral("НБ"), 30, kCenter, kMark},
                     {QStringLiteral("Уплачено"), 120, kRight, kMoney}};
        r.flexColumn = 3;
        r.totalsCopied = 6;
        r.totalsLabelColumn = 3;
        r.totalsColumns = {{5, 0xFF8B0000u}};
        r.table = QStringLiteral("TORG");
        r.deleteTag = QStringLiteral("acDelTorgExecute");
        r.commandButtonsStartEnabled = true;
        r.listKind = 2;
        return r;
    }();
    return d;
}

QStringList registerStatement(const RegisterDesc& desc, const QString& filter, int typeIndex) {
    // The term comes back lower-cased, which is why the columns are wrapped in ru_lower below. A
    // filter of spaces only is trimmed to nothing and adds no condition.
    const QString f = filterTerm(filter);
    QStringList lines{desc.selectLine, desc.joinLine,
                      QStringLiteral("WHERE y.DEFLT = ") + sqlQuote(QStringLiteral("*"))};
    if (!f.isEmpty()) {
        // The typed text is a quoted literal; "%" and "_" keep their wildcard meaning on purpose.
        const QString p = sqlQuote(QLatin1Char('%') + f + QLatin1Char('%'));
        QStringList terms;
        for (const QString& c : desc.filterColumns)
            terms << QStringLiteral("ru_lower(k.") + c + QStringLiteral(") LIKE ") + p;
        // The parentheses are needed because AND binds tighter than OR; without them a match in
        // the second or a later column would bring in records of other books.
        lines << QStringLiteral("AND (") + terms.join(QStringLiteral(" OR ")) + QLatin1Char(')');
    }
    // Indices other than 1 and 2, including the -1 of an empty selector, leave the type
    // unrestricted.
    if (desc.typeFilter && (typeIndex == 1 || typeIndex == 2))
        lines << QStringLiteral("AND k.TYPE = ") +
                     sqlQuote(typeIndex == 1 ? QStringLiteral("+") : QStringLiteral("-"));
    lines << desc.orderLine;
    return lines;
}

void fillRecordRow(const RegisterDesc& desc, const RowFields& row, StringGridModel& grid, int r,
                   std::vector<Money>& totals) {
    grid.setCell(0, r, row.text(fID));
    grid.setCell(1, r, row.text(fYEAR_ID));
    desc.fillRow(row, grid, r, totals);
}

// The totals start at zero and grow as the rows are written. If one overflows Money, the exception
// leaves through layoutRows, whose scope ends the batch with the grid only partly filled.
std::vector<Money> layoutRegister(const RegisterDesc& desc, Query& q, StringGridModel& grid) {
    std::vector<Money> totals(desc.totalsColumns.size());
    const RowFields rf(q, desc.fieldNames);
    layoutRows(q, rf, grid, [&](int r) { desc.fillRow(rf, grid, r, totals); });
    return totals;
}

std::vector<Money> registerTotals(const RegisterDesc& desc, const RegisterKeys& keys,
                                  const std::vector<int>& records) {
    std::vector<Money> totals(desc.totalsColumns.size());
    const size_t width = size_t(keys.width);
    for (const int i : records)
        for (size_t t = 0; t < totals.size() && t < width; ++t)
            totals[t] += keys.amounts[size_t(i) * width + t];
    return totals;
}

void fillTotals(const RegisterDesc& desc, const std::vector<Money>& totals, StringGridModel& totalsGrid) {
    totalsGrid.beginFill();
    // Going through zero rows drops the old cells, so nothing from an earlier fill remains in the
    // new row.
    totalsGrid.setRowCount(0);
    totalsGrid.setRowCount(1);
    totalsGrid.setCell(desc.totalsLabelColumn, 0, QStringLiteral("Итоги:"));
    const QLocale locale;
    for (size_t i = 0; i < desc.totalsColumns.size(); ++i) {
        // A totals vector that is too short, or empty, shows zero in the remaining columns.
        const Money total = i < totals.size() ? totals[i] : Money();
        totalsGrid.setCell(desc.totalsColumns[i].first, 0, total.toCurrencyString(locale));
        // The cell text is a formatted currency string; the amount itself is stored beside it for
        // readers that need the number.
        totalsGrid.setAmount(desc.totalsColumns[i].first, 0, total);
    }
    totalsGrid.endFill();
}

void DeleteGridRow(StringGridModel& grid, int row) {
    grid.deleteRow(row);
}

// Column positions beyond the end of hidden count as visible. For the trade fees the fixed widths
// add up to 335, so a content width of 800 leaves 455. The result is not clamped, and a narrow
// view can yield zero or less.
int flexibleColumnWidth(int contentWidth, const std::vector<int>& widths, const std::vector<bool>& hidden,
                        int flexColumn) {
    int sum = 0;
    for (size_t c = 0; c < widths.size(); ++c)
        if (int(c) != flexColumn && !(c < hidden.size() && hidden[c])) sum += widths[c];
    return contentWidth - sum - 10;
}

// --- contributions ----------------------------------------------------------------------------------

namespace {

// Continues the common fields 0 to 2 and must follow the order of fieldNames in vznosRegister.
enum VznosField { vDATE = 3, vDOC_NUM, vPERIOD, vTYPE, vUCHET, vOPS };

void fillVznos(const RowFields& row, StringGridModel& grid, int r, std::vector<Money>& totals) {
    grid.setCell(2, r, row.dateDoc(vDATE, vDOC_NUM));
    grid.setCell(3, r, row.text(vPERIOD));
    // The stored type is turned into the wording shown in the grid, so this cell cannot be
    // compared directly with the TYPE field.
    grid.setCell(4, r, contributionKindOf(row.text(vTYPE)));
    grid.setCell(5, r, row.uchetMark(vUCHET));
    grid.setCell(6, r, row.amount(vOPS, &totals[0]));
}

} // namespace

const RegisterDesc& vznosRegister() {
    static const RegisterDesc d = [] {
        RegisterDesc r;
        r.name = QStringLiteral("Vznos");
        r.selectLine = QStringLiteral("SELECT k.*, y.YEAR FROM OPS as k");
        r.joinLine = kJoin;
        r.orderLine = QStringLiteral("ORDER BY KV ASC, DATE ASC");
        r.filterColumns = {QStringLiteral("DOC_NUM"), QStringLiteral("PERIOD"), QStringLiteral("DATE"),
                           QStringLiteral("OPS")};
        // OPS names both the table and its amount column; in the amount expression the prefix k.
        // makes it the column.
        r.sql = {QStringLiteral("OPS"),
                 QStringLiteral("ORDER BY k.KV ASC, k.DATE ASC"),
                 r.filterColumns,
                 {QStringLiteral("k.OPS")}};
        r.updateTag = QStringLiteral("grVznosUpdate/OPS");
        r.fieldNames = {QStringLiteral("ID"),   QStringLiteral("YEAR_ID"), QStringLiteral("KV"),
                        QStringLiteral("DATE"), QStringLiteral("DOC_NUM"), QStringLiteral("PERIOD"),
                        QStringLiteral("TYPE"), QStringLiteral("UCHET"),   QStringLiteral("OPS")};
        r.fillRow = fillVznos;
        r.columns = {{QString(), 10, kLeft},
                     {QString(), 10, kLeft},
                     {QStringLiteral("Дата, документ"), 165, kLeft},
                     {QStringLiteral("За год"), 60, kCenter},
                     {QStringLiteral("Вид взносов"), 200, kLeft},
                     {QStringLiteral("НБ"), 30, kCenter, kMark},
                     {QStringLiteral("Уплачено"), 120, kRight, kMoney}};
        // The kind of contribution takes the spare width here. The same column carries the label
        // of the totals row, and since totalsCopied spans all seven columns, its width is carried
        // over too.
        r.flexColumn = 4;
        r.totalsCopied = 7;
        r.totalsLabelColumn = 4;
        r.totalsColumns = {{6, 0xFF8B0000u}};
        r.table = QStringLiteral("OPS");
        r.deleteTag = QStringLiteral("acDelVznosExecute");
        r.commandButtonsStartEnabled = true;
        r.listKind = 4;
        return r;
    }();
    return d;
}
