/*
 * Sets up the data a report test runs on and reads back the workbook the report wrote. A test
 * starts with ReportProgram, which copies the templates and adds a year's book, then fills the
 * tables through its insert helpers and runs a report. ReadBook turns the written file into JSON
 * through a Python script and answers lookups by sheet index and cell reference, and expectLines
 * checks such a book against its template and a list of expected lines. For list reports,
 * ShownRegister loads the grid and totals from the database, while registerGrid makes a grid from
 * literal rows.
 */
#include "ReportTestSupport.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

// GoogleTest finds the PrintTo overloads by argument-dependent lookup, so they must stay in the
// global namespace beside the Qt types to be used in failure messages.
void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
void PrintTo(const QStringList& l, std::ostream* os) {
    *os << "[" << l.join(", ").toStdString() << "]";
}
// A QJsonDocument holds only an object or an array at its top, so a single value is wrapped: 5
// prints as [5].
void PrintTo(const QJsonValue& v, std::ostream* os) {
    *os << QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact).toStdString();
}
void PrintTo(const QJsonObject& o, std::ostream* os) {
    *os << QJsonDocument(o).toJson(QJsonDocument::Compact).toStdString();
}

namespace {
// "AB12" -> (12, 28): row first, so refs sort as the rows are read.
std::pair<int, int> refKey(const QString& ref) {
    // Letters are base-26 digits running from 1 to 26: for "AB", A gives 1 and B gives 1 * 26 + 2
    // = 28. Only capital Latin letters count correctly.
    int col = 0, i = 0;
    for (; i < ref.size() && ref[i].isLetter(); ++i)
        col = col * 26 + (ref[i].unicode() - 'A' + 1);
    return {ref.mid(i).toInt(), col};
}
} // namespace

ReadBook ReadBook::read(const QString& path, bool styles) {
    QProcess py;
    QStringList args{QStringLiteral(BUKHTON_REPORTS_TEST_DIR "/read_workbook.py"), path};
    if (styles) args << QStringLiteral("--styles");
    py.start(QStringLiteral(BUKHTON_PYTHON), args);
    py.waitForFinished(120000);
    const QByteArray out = py.readAllStandardOutput();
    // ADD_FAILURE marks the test failed but does not end it. Output that is not valid JSON then
    // gives a book without sheets, and the lookups return their empty defaults.
    if (py.exitCode() != 0)
        ADD_FAILURE() << "openpyxl could not read " << path.toStdString() << ": "
                      << py.readAllStandardError().toStdString();
    ReadBook b;
    b.sheets_ = QJsonDocument::fromJson(out).object().value(QStringLiteral("sheets")).toArray();
    return b;
}

QStringList ReadBook::titles() const {
    QStringList t;
    for (const auto& s : sheets_)
        t << s.toObject().value(QStringLiteral("title")).toString();
    return t;
}

// A cell absent from the JSON gives a null value, not an error; kind() gives an empty string for
// it, which is how tests check that a cell is empty.
QJsonValue ReadBook::value(int s, const QString& ref) const {
    const QJsonValue c = sheet(s).value(QStringLiteral("cells")).toObject().value(ref);
    return c.isObject() ? c.toObject().value(QStringLiteral("v")) : QJsonValue();
}

QString ReadBook::kind(int s, const QString& ref) const {
    const QJsonValue c = sheet(s).value(QStringLiteral("cells")).toObject().value(ref);
    if (!c.isObject()) return QString();
    return c.toObject().value(QStringLiteral("t")).toString();
}

QStringList ReadBook::merges(int s) const {
    QStringList m;
    for (const auto& v : sheet(s).value(QStringLiteral("merges")).toArray())
        m << v.toString();
    return m;
}

// -1 means the JSON has no height for this row, which keeps it apart from a real height of 0;
// width() does the same for columns.
double ReadBook::rowHeight(int s, int row) const {
    return sheet(s).value(QStringLiteral("heights")).toObject().value(QString::number(row)).toDouble(-1);
}

double ReadBook::width(int s, const QString& col) const {
    return sheet(s).value(QStringLiteral("widths")).toObject().value(col).toDouble(-1);
}

QJsonObject ReadBook::style(int s, const QString& ref) const {
    return sheet(s).value(QStringLiteral("styles")).toObject().value(ref).toObject();
}

// Both row bounds are inclusive. QJsonObject keeps its keys in text order, where "B10" precedes
// "B2", so the result is sorted again by row and then column.
QStringList ReadBook::filledCells(int s, int fromRow, int toRow) const {
    static const QRegularExpression re(QStringLiteral("^([A-Z]+)(\\d+)$"));
    QStringList out;
    const QJsonObject cells = sheet(s).value(QStringLiteral("cells")).toObject();
    for (auto it = cells.begin(); it != cells.end(); ++it) {
        const int row = re.match(it.key()).captured(2).toInt();
        if (row >= fromRow && row <= toRow) out << it.key();
    }
    std::sort(out.begin(), out.end(),
              [](const QString& x, const QString& y) { return refKey(x) < refKey(y); });
    return out;
}

QStringList ReadBook::changedCells(int s, const ReadBook& other, int os) const {
    const QJsonObject a = sheet(s).value(QStringLiteral("cells")).toObject();
    const QJsonObject b = other.sheet(os).value(QStringLiteral("cells")).toObject();
    // Taking the keys of both books also catches a cell present in only one of them. Only the
    // values are compared, so a change of style alone does not count.
    QStringList refs = a.keys() + b.keys();
    refs.removeDuplicates();
    QStringList out;
    for (const QString& r : refs)
        if (a.value(r).toObject().value(QStringLiteral("v")) !=
            b.value(r).toObject().value(QStringLiteral("v")))
            out << r;
    std::sort(out.begin(), out.end(),
              [](const QString& x, const QString& y) { return refKey(x) < refKey(y); });
    return out;
}

// Goes from millimetres to inches, to pixels at 96 dpi, then divides by 7: 10 mm is about 37.8 px
// and gives 5.40.
double mmToWidth(double mm) {
    return mm / 25.4 * 96 / 7;
}

ReportProgram::ReportProgram() {
    copyTemplates();
    // The insert helpers and setBook put this ID into their SQL, so it must be set before any of
    // them runs.
    year = addBook(2024, true);
}

void ReportProgram::copyTemplates() {
    QDir().mkpath(ctx.folder.templates());
    for (const char* name : {"kudir2024usn.bhtmp", "kudir2024esn.bhtmp", "kudir2024psn.bhtmp"}) {
        const QString src = QStringLiteral(BUKHTON_TEMPLATES_DIR "/") + QString::fromUtf8(name);
        const QString dst = ctx.folder.templates() + QString::fromUtf8(name);
        // QFile::copy refuses to overwrite, so a file already at the target has to go first.
        QFile::remove(dst);
        if (!QFile::copy(src, dst)) ADD_FAILURE() << "cannot copy template " << src.toStdString();
    }
}

// The assignments go into the SQL as they are, so text values must bring their own quotes, as in
// S070='12,5 руб'.
void ReportProgram::setBook(const QString& assignments) {
    exec(QStringLiteral("UPDATE S_YEAR SET %1 WHERE ID=%2").arg(assignments).arg(year));
}

void ReportProgram::addClient(const QString& nik, const QString& name) {
    exec(QStringLiteral("INSERT INTO S_CLIENT(NIK, NAME) VALUES(%1, %2)").arg(sqlQuote(nik), sqlQuote(name)));
}

void ReportProgram::addOper(const QString& nik, const QString& name) {
    exec(QStringLiteral("INSERT INTO S_OPER(NIK, NAME) VALUES(%1, %2)").arg(sqlQuote(nik), sqlQuote(name)));
}

void ReportProgram::addTorg(int kv, const QString& date, const QString& summ, const QString& period,
                            const QString& doc, int uchet) {
    // The values follow the column list, not the parameter order: doc comes before period, and
    // summ after both. summ is not quoted, so it must be a valid SQL expression.
    exec(QStringLiteral("INSERT INTO TORG(YEAR_ID, KV, DATE, DOC_NUM, PERIOD, SUMM, TYPE, UCHET) "
                        "VALUES(%1, %2, %3, %4, %5, %6, '-', %7)")
             .arg(year)
             .arg(kv)
             .arg(sqlQuote(date), sqlQuote(doc), sqlQuote(period), summ)
             .arg(uchet));
}

// v needs at least 16 entries, in column order from NAME to DATE_REA. The name and dates are
// quoted; the rest is raw SQL, so "NULL" or "100.0 / 3" works. Each arg call fills the lowest
// markers left: %2 to %10, then %11 to %17, then %18.
void ReportProgram::addAsset(const QStringList& v, int uchet) {
    exec(
        QStringLiteral(
            "INSERT INTO OSNMA(YEAR_ID, NAME, KV, DATE_PAY, DATE_REG, DATE_USE, STOIM, SROK, OSTAT, "
            "KVA, DOL_PER, DOL_KVA, SUM_KVA, SUM_PER, SUM_PRED, SUM_POSL, DATE_REA, TYPE, UCHET) "
            "VALUES(%1, %2, %3, %4, %5, %6, %7, %8, %9, %10, %11, %12, %13, %14, %15, %16, %17, '-', "
            "%18)")
            .arg(year)
            .arg(sqlQuote(v[0]), v[1], sqlQuote(v[2]), sqlQuote(v[3]), sqlQuote(v[4]), v[5], v[6], v[7], v[8])
            .arg(v[9], v[10], v[11], v[12], v[13], v[14], sqlQuote(v[15]))
            .arg(uchet));
}

// Converts a decimal text to whole ten-thousandths without floating point: "12.5" gives 120000 +
// 5000 = 125000. The sign is read from the text because the whole part of "-0.5" parses as 0. The
// fraction may have at most four digits, as padding does not cut a longer one.
qint64 units(const QString& amount) {
    const QStringList parts = amount.split(QLatin1Char('.'));
    const bool neg = amount.startsWith(QLatin1Char('-'));
    qint64 u = std::abs(parts[0].toLongLong()) * 10000;
    if (parts.size() > 1) u += parts[1].leftJustified(4, QLatin1Char('0')).toLongLong();
    return neg ? -u : u;
}

double money(qint64 u) {
    return double(u) / 10000.0;
}

// A file that cannot be opened gives the same empty result as an empty file.
QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// number must be above 0, since expectLines treats a line with 0, as tot() makes, as a total with
// a merged label.
Line rec(int row, int number, const QString& b, const QString& c, double d, double e) {
    return {row, number, QString(), b, c, d, e};
}

Line tot(int row, const QString& label, double d, double e) {
    return {row, 0, label, QString(), QString(), d, e};
}

// Lines must come in ascending row order, because the expected references are compared with the
// sorted list from changedCells.
void expectLines(const ReadBook& out, int s, const ReadBook& tmpl, int ts, const std::vector<Line>& lines) {
    QStringList expected;
    auto amount = [&](const QString& ref, double v) {
        // NaN stands for an amount that must be absent: the cell has to be empty and is not
        // expected among the changes.
        if (std::isnan(v)) {
            EXPECT_EQ(out.kind(s, ref), QString()) << ref.toStdString();
            return;
        }
        EXPECT_EQ(out.kind(s, ref), "n") << ref.toStdString();
        EXPECT_DOUBLE_EQ(out.number(s, ref), v) << ref.toStdString();
        expected << ref;
    };
    for (const Line& l : lines) {
        SCOPED_TRACE(QString("sheet %1 row %2").arg(s).arg(l.row).toStdString());
        const QString r = QString::number(l.row);
        if (l.number > 0) {
            EXPECT_EQ(out.kind(s, "A" + r), "n");
            EXPECT_EQ(out.value(s, "A" + r).toInt(), l.number);
            EXPECT_EQ(out.text(s, "B" + r), l.b);
            EXPECT_EQ(out.kind(s, "B" + r), "s");
            EXPECT_EQ(out.text(s, "C" + r), l.c);
            expected << "A" + r << "B" + r << "C" + r;
        } else {
            EXPECT_EQ(out.text(s, "A" + r), l.label);
            EXPECT_TRUE(out.merges(s).contains("A" + r + ":C" + r)) << out.merges(s).join(' ').toStdString();
            expected << "A" + r;
        }
        amount("D" + r, l.d);
        amount("E" + r, l.e);
    }
    // Catches cells written outside the given lines; each listed cell must also differ from the
    // template.
    EXPECT_EQ(out.changedCells(s, tmpl, ts), expected);
}

// col counts from 0: 0 is A, 25 is Z. For 26 the loop starts at 27, prepends A, goes on with 1 and
// prepends A again, giving AA.
QString colLetter(int col) {
    QString s;
    for (++col; col > 0; col = (col - 1) / 26)
        s.prepend(QChar('A' + (col - 1) % 26));
    return s;
}

// The row callback holds dm and desc by reference, so both must outlive any fetch the grid makes.
ShownRegister::ShownRegister(TDM& dm, const RegisterDesc& desc)
    : grid(desc,
           [&dm, &desc](const std::vector<qint64>& ids) -> Query& { return dm.registerRows(desc.sql, ids); }),
      totals(int(desc.columns.size())) {
    keys = dm.registerKeys(desc.sql, QString());
    // The list 0 to n-1 selects every key in order, so grid and totals cover the same unfiltered
    // records.
    std::vector<int> all(size_t(keys.size()));
    std::iota(all.begin(), all.end(), 0);
    grid.show(keys, all);
    totals.setTotalsGrid(true);
    fillTotals(desc, registerTotals(desc, keys, all), totals);
}

std::unique_ptr<QStandardItemModel> registerGrid(const RegisterDesc& desc, const QList<QStringList>& rows,
                                                 bool totals) {
    const int cols = int(desc.columns.size());
    auto m = std::make_unique<QStandardItemModel>(int(rows.size()), cols);
    for (int c = 0; c < cols; ++c) {
        m->setHeaderData(c, Qt::Horizontal, desc.columns[size_t(c)].header);
        m->setHeaderData(c, Qt::Horizontal, int(desc.columns[size_t(c)].kind),
                         StringGridModel::ColumnKindRole);
    }
    for (int r = 0; r < rows.size(); ++r) {
        // Outside a totals grid, an empty first cell marks a heading such as {"", "", "2
        // квартал"}. Rows may be shorter than the columns, since value() returns an empty string
        // past the end.
        const int kind = totals                       ? StringGridModel::TotalsRow
                         : rows[r].value(0).isEmpty() ? StringGridModel::HeadingRow
                                                      : StringGridModel::RecordRow;
        for (int c = 0; c < cols; ++c) {
            auto* item = new QStandardItem(rows[r].value(c));
            item->setData(kind, StringGridModel::RowKindRole);
            // Keeps only digits and turns the comma into a point: "4 500,00 ₽" becomes "4500.00".
            // A minus would be dropped too, so amounts must not be negative. A label such as
            // "Итоги:" in a money column leaves nothing and gets no amount.
            QString amount;
            for (const QChar ch : rows[r].value(c))
                if (ch.isDigit() || ch == u',') amount += ch == u',' ? u'.' : ch;
            if (desc.columns[size_t(c)].kind == StringGridModel::MoneyColumn && !amount.isEmpty())
                item->setData(amount, StringGridModel::AmountRole);
            // The model takes ownership of the item.
            m->setItem(r, c, item);
        }
    }
    return m;
}
