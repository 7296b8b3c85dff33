// Book speed: the simplified-system book with expenses (CreateKudirUsn, everything from the queries
// to the saved file) for a year of 10, 1 000, 10 000 and 100 000 records (1 000 000 with the
// argument "million", one run, in a process of its own so that the peak memory is the book's), against
// libxlsxwriter writing the same section I cells (four quarter sheets, record rows and total rows
// with their merges and formats) in the same run; and the book's period queries (the four quarters
// of income, expenses and trade fees, the fields of a record row read as the book reads them) against bare
// SQLite stepping through the same statements on the same connection, both after an untimed pass (CPU
// time of the thread: the rest is wall time). The smallest size shows the fixed cost of a book (template,
// eleven sheets, save); parts of it are measured alone: the full integrity check (the first book on a file
// state), the check before a book on a state already checked ("known"), and writing the finished file as
// a book does, beside writing it with an fsync before the rename as books did before. Last, the status
// bar's nearest-deadline text (the whole tax of the book, wall time) against bare SQLite stepping the
// records it sums. Peak memory is the process's after the first book of the size, before the reference's
// cells are built. Prints medians and ratios; fails nothing.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <sqlite3.h>
#include <xlsxwriter.h>

#include "BenchSupport.h"
#include "BookBlocks.h"
#include "DataM.h"
#include "DbSafety.h"
#include "Dialogs.h"
#include "Functions.h"
#include "ReportFunctions.h"
#include "Shell.h"
#include "TaxReport.h"

namespace {

class NoShell : public Shell {
public:
    bool open(const QString&, QString*) override { return true; }
};

// One book of `records` rows spread evenly over the year (two incomes to one expense), 50 clients
// and 5 operations in the reference books, a trade-fee payment and an asset per quarter.
void makeYear(TDM& dm, int records) {
    dm.FDConn.exec(QStringLiteral("INSERT INTO S_YEAR(NAME, YEAR, DATE, DEFLT, R1S030, S030) "
                                  "VALUES('КУДИР', 2024, '09.01.2024', '*', 1000, 5000)"));
    dm.FDConn.exec(
        QStringLiteral("INSERT INTO S_ORG(TYPE, NAME, INN, OKPO, BANK) VALUES('ip', 'Иванов Иван "
                       "Иванович', '771234567890', '0123456789', 'р/с 40802810000000000001 в ПАО Банк')"));
    QString sql = QStringLiteral("BEGIN;");
    for (int i = 0; i < 50; ++i)
        sql +=
            QStringLiteral("INSERT INTO S_CLIENT(NIK, NAME) VALUES('c%1', 'ООО «Клиент номер %1»');").arg(i);
    for (int i = 0; i < 5; ++i)
        sql += QStringLiteral("INSERT INTO S_OPER(NIK, NAME) VALUES('o%1', 'Операция %1');").arg(i);
    sql += QStringLiteral(
               "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < %1) "
               "INSERT INTO KNIGA(YEAR_ID, KV, TYPE, CLIENT, OPER, DATE, DOC_NUM, SUMM, OSNOV, UCHET) "
               "SELECT 1, (m - 1) / 3 + 1, CASE WHEN i % 3 = 0 THEN '-' ELSE '+' END, 'c' || (i % 50), "
               "'o' || (i % 5), printf('2024-%02d-%02d', m, i % 28 + 1), CAST(i AS TEXT), (i % 997) * 10 + "
               "0.25, "
               "'Договор поставки № ' || i || ' от 01.01.2024', 1 "
               "FROM (SELECT i, i * 12 / %1 + 1 AS m FROM n);")
               .arg(records);
    for (int q = 1; q <= 4; ++q) {
        sql += QStringLiteral("INSERT INTO TORG(YEAR_ID, KV, DATE, DOC_NUM, PERIOD, SUMM, TYPE, UCHET) "
                              "VALUES(1, %1, '2024-%2-15', 'т%1', '%1 квартал 2024', 1500, '-', 1);")
                   .arg(q)
                   .arg(q * 3, 2, 10, QLatin1Char('0'));
        sql += QStringLiteral(
                   "INSERT INTO OSNMA(YEAR_ID, KV, NAME, DATE_PAY, DATE_USE, STOIM, SROK, OSTAT, KVA, "
                   "DOL_PER, DOL_KVA, SUM_KVA, SUM_PER, SUM_PRED, SUM_POSL, TYPE, UCHET) VALUES(1, %1, "
                   "'Станок %1', '2024-%2-10', '2024-%2-20', 12000, 5, 0, %3, 100, 25, 3000, 12000, 0, "
                   "0, '-', 1);")
                   .arg(q)
                   .arg(q * 3, 2, 10, QLatin1Char('0'))
                   .arg(5 - q);
    }
    sql += QStringLiteral("COMMIT;");
    dm.FDConn.exec(sql);
}

// The section I cells of one quarter, as the book writes them.
struct Row {
    int number = 0; // 0: a total row
    QByteArray b, c;
    double d = 0, e = 0;
    bool income = false;
};

std::vector<std::vector<Row>> sectionCells(TDM& dm) {
    const QString quarter[] = {
        {}, QStringLiteral("I"), QStringLiteral("II"), QStringLiteral("III"), QStringLiteral("IV")};
    std::vector<std::vector<Row>> out(4);
    int number = 0;
    double inc = 0, exp = 0;
    for (int q = 1; q <= 4; ++q) {
        const TDM::Rows rows = dm.getDbKnigaAndTorgToQuery(q);
        Query& rs = *rows;
        double qi = 0, qe = 0;
        for (rs.first(); !rs.eof(); rs.next()) {
            Row r;
            r.number = ++number;
            r.income = rs.field(QStringLiteral("TYPE")).asString() == QLatin1String("+");
            r.b = (isoToDisplayDate(rs.field(QStringLiteral("DATE")).asString()) + QStringLiteral("\r\n") +
                   rs.field(QStringLiteral("DOC_NUM")).asString())
                      .toUtf8();
            r.c = (rs.field(QStringLiteral("OperName")).asString() + QStringLiteral(" / ") +
                   rs.field(QStringLiteral("OSNOV")).asString() + QStringLiteral(" / ") +
                   rs.field(QStringLiteral("ClientName")).asString())
                      .toUtf8();
            const double v = rs.field(QStringLiteral("SUMM")).asMoney().toDouble();
            (r.income ? r.d : r.e) = v;
            (r.income ? qi : qe) += v;
            out[size_t(q - 1)].push_back(r);
        }
        inc += qi;
        exp += qe;
        out[size_t(q - 1)].push_back(
            {0,
             (QStringLiteral("Итого за ") + quarter[q] + QStringLiteral(" квартал")).toUtf8(),
             {},
             qi,
             qe});
        if (q > 1)
            out[size_t(q - 1)].push_back(
                {0, QStringLiteral("Итого нарастающим итогом").toUtf8(), {}, inc, exp});
    }
    return out;
}

void writeWithLibxlsxwriter(const QString& path, const std::vector<std::vector<Row>>& quarters) {
    lxw_workbook* wb = workbook_new(path.toUtf8().constData());
    lxw_format* text = workbook_add_format(wb);
    format_set_border(text, LXW_BORDER_THIN);
    format_set_text_wrap(text);
    format_set_align(text, LXW_ALIGN_VERTICAL_TOP);
    lxw_format* num = workbook_add_format(wb);
    format_set_border(num, LXW_BORDER_THIN);
    format_set_num_format(num, "#,##0.00");
    lxw_format* label = workbook_add_format(wb);
    format_set_border(label, LXW_BORDER_THIN);
    format_set_bold(label);
    for (size_t q = 0; q < quarters.size(); ++q) {
        lxw_worksheet* ws = workbook_add_worksheet(wb, ("Раздел I стр." + std::to_string(q + 1)).c_str());
        lxw_row_t row = 4; // row 5, zero-based
        for (const Row& r : quarters[q]) {
            if (r.number > 0) {
                worksheet_write_number(ws, row, 0, r.number, text);
                worksheet_write_string(ws, row, 1, r.b.constData(), text);
                worksheet_write_string(ws, row, 2, r.c.constData(), text);
                worksheet_write_number(ws, row, r.income ? 3 : 4, r.income ? r.d : r.e, num);
            } else {
                worksheet_merge_range(ws, row, 0, row, 2, r.b.constData(), label);
                worksheet_write_number(ws, row, 3, r.d, num);
                worksheet_write_number(ws, row, 4, r.e, num);
            }
            ++row;
        }
    }
    if (workbook_close(wb) != LXW_NO_ERROR) std::fprintf(stderr, "libxlsxwriter failed\n");
}

// The book's period queries as the book reads them: each quarter's count (for the progress) and its
// rows stepped in place (one statement, compiled once, for the four quarters), the fields a record
// row is made of read as the book reads them: texts as UTF-8 in place, the amount in its stored kind.
// `sqls` receives the statement for the reference.
void periodQueries(TDM& dm, QStringList* sqls) {
    volatile qint64 sink = 0;
    const auto rows = dm.getDbKnigaAndTorgStepped();
    const auto counts = dm.countKnigaAndTorg();
    SteppedStatement& rs = *rows;
    const reports::RecordFields f(rs);
    if (sqls) *sqls << QString::fromUtf8(sqlite3_sql(rs.handle()));
    for (int q = 1; q <= 4; ++q) {
        counts->restart(q);
        counts->step();
        sink = sink + sqlite3_column_int64(counts->handle(), 0);
        rs.restart(q);
        while (rs.step()) {
            size_t n = rs.text(f.type).size() + rs.text(f.date).size() + rs.text(f.docNum).size() +
                       rs.text(f.oper).size() + rs.text(f.osnov).size();
            n += rs.isNull(f.operName) ? 0 : rs.text(f.operName).size();
            n += rs.isNull(f.clientName) ? rs.text(f.client).size() : rs.text(f.clientName).size();
            sink = sink + qint64(n) + rs.money(f.summ).units();
        }
    }
}

// The same statement prepared once and stepped by bare SQLite for each quarter, the same fields read.
void bareQueries(TDM& dm, const QStringList& sqls) {
    volatile size_t sink = 0;
    const QByteArray sql = sqls.value(0).toUtf8();
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(dm.FDConn.handle(), sql.constData(), int(sql.size()), &st, nullptr);
    int type = 0, date = 0, docNum = 0, oper = 0, operName = 0, osnov = 0, clientName = 0, client = 0,
        summ = 0;
    for (int c = 0; c < sqlite3_column_count(st); ++c) {
        const char* name = sqlite3_column_name(st, c);
        for (auto [column, index] : {std::pair{"TYPE", &type},
                                     {"DATE", &date},
                                     {"DOC_NUM", &docNum},
                                     {"OPER", &oper},
                                     {"OperName", &operName},
                                     {"OSNOV", &osnov},
                                     {"ClientName", &clientName},
                                     {"CLIENT", &client},
                                     {"SUMM", &summ}})
            if (sqlite3_stricmp(name, column) == 0) *index = c;
    }
    const auto bytes = [st](int c) {
        sqlite3_column_text(st, c);
        return size_t(sqlite3_column_bytes(st, c));
    };
    for (int q = 1; q <= 4; ++q) {
        sqlite3_reset(st);
        sqlite3_bind_int(st, 1, q);
        while (sqlite3_step(st) == SQLITE_ROW) {
            size_t n = bytes(type) + bytes(date) + bytes(docNum) + bytes(oper) + bytes(osnov);
            n += sqlite3_column_type(st, operName) == SQLITE_NULL ? 0 : bytes(operName);
            n += sqlite3_column_type(st, clientName) == SQLITE_NULL ? bytes(client) : bytes(clientName);
            n += sqlite3_column_type(st, summ) == SQLITE_INTEGER ? size_t(sqlite3_column_int64(st, summ))
                                                                 : size_t(sqlite3_column_double(st, summ));
            sink = sink + n;
        }
    }
    sqlite3_finalize(st);
}

// The records the tax figures are summed from, stepped by bare SQLite: each amount as the program
// rounds it, to ten-thousandths.
void bareFigures(TDM& dm) {
    volatile qint64 sink = 0;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(dm.FDConn.handle(), "SELECT KV, TYPE, SUMM FROM KNIGA WHERE UCHET = 1 AND YEAR_ID = 1",
                       -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW)
        sink = sink + sqlite3_column_int(st, 0) + *sqlite3_column_text(st, 1) +
               qint64(sqlite3_column_double(st, 2) * 10000);
    sqlite3_finalize(st);
}

// Writes `bytes` the way a book was saved before: a temporary file beside the target, fsync, rename.
void saveWithFsync(const QString& path, const QByteArray& bytes) {
    QSaveFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    f.commit();
}

// And the way it is saved now: the same without the fsync.
void saveLikeABook(const QString& path, const QByteArray& bytes) {
    QTemporaryFile f(path + QStringLiteral(".XXXXXX"));
    f.open();
    f.write(bytes);
    f.close();
    if (std::rename(QFile::encodeName(f.fileName()).constData(), QFile::encodeName(path).constData()) == 0)
        f.setAutoRemove(false);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    std::printf("%-8s %10s %12s %7s %10s %9s %10s %8s %7s %9s %9s %9s %10s %11s %8s %7s\n", "records",
                "book, ms", "libxlsxw, ms", "ratio", "µs/record", "peak, MB", "queries, ms", "bare, ms",
                "ratio", "check, ms", "known, ms", "save, ms", "fsync, ms", "figures, ms", "bare, ms",
                "ratio");
    // Sizes may be given on the command line (for profiling one of them); "million" is 1 000 000.
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.push_back(std::strcmp(argv[i], "million") == 0 ? 1000000 : std::atoi(argv[i]));
    if (sizes.empty()) sizes = {10, 1000, 10000, 100000};
    for (const int records : sizes) {
        QTemporaryDir dir;
        const QString programDir = dir.path() + QLatin1Char('/');
        QDir().mkpath(programDir + QStringLiteral("templates"));
        QDir().mkpath(programDir + QStringLiteral("files"));
        for (const char* name : {"kudir2024usn.bhtmp", "kudir2024esn.bhtmp", "kudir2024psn.bhtmp"})
            QFile::copy(QStringLiteral(BUKHTON_TEMPLATES_DIR "/") + QString::fromUtf8(name),
                        programDir + QStringLiteral("templates/") + QString::fromUtf8(name));
        PrintingDialogs dialogs;
        NoShell shell;
        TDM dm(dialogs);
        dm.createDB(programDir + QStringLiteral("db/"), QStringLiteral("bukhton.db"));
        dm.connect(programDir + QStringLiteral("db/bukhton.db"));
        makeYear(dm, records);
        ReportEnv env{dm, dialogs, shell, ProgramFolder(programDir), {}};
        QStringList sqls;
        periodQueries(dm, &sqls);
        const QString book = programDir + QStringLiteral("files/kudir.xlsx");

        const int runs = records >= 1000000 ? 1 : records >= 100000 ? 5 : 7;
        std::vector<double> ours, reference, queries, bare, check, known, save, fsynced, figures, bareFig;
        double peak = 0;
        std::vector<std::vector<Row>> cells;
        for (int i = 0; i < runs; ++i) {
            QElapsedTimer t;
            t.start();
            CreateKudirUsn(env, true);
            ours.push_back(double(t.nsecsElapsed()) / 1e6);
            if (i == 0) {
                peak = peakMb();
                cells = sectionCells(dm);
            }
            t.restart();
            writeWithLibxlsxwriter(programDir + QStringLiteral("files/reference.xlsx"), cells);
            reference.push_back(double(t.nsecsElapsed()) / 1e6);
            // An untimed pass first: whichever side runs right after the reference writer pays for
            // the caches that writer emptied (about 70 ms at 100 000 records, as much for the bare
            // stepping when it goes first), which is not the book's doing.
            bareQueries(dm, sqls);
            double start = cpuMs();
            periodQueries(dm, nullptr);
            queries.push_back(cpuMs() - start);
            start = cpuMs();
            bareQueries(dm, sqls);
            bare.push_back(cpuMs() - start);
            t.restart();
            integrityProblem(dm.FDConn, false);
            check.push_back(double(t.nsecsElapsed()) / 1e6);
            t.restart();
            checkBeforeWork(dm, programDir + QStringLiteral("db/"), false);
            known.push_back(double(t.nsecsElapsed()) / 1e6);
            t.restart();
            nearestDeadlineText(calculateBookTax(dm), QDate(2024, 5, 1));
            figures.push_back(double(t.nsecsElapsed()) / 1e6);
            t.restart();
            bareFigures(dm);
            bareFig.push_back(double(t.nsecsElapsed()) / 1e6);
            QFile f(book);
            f.open(QIODevice::ReadOnly);
            const QByteArray bytes = f.readAll();
            f.close();
            t.restart();
            saveLikeABook(book, bytes);
            if (i == 0 && qEnvironmentVariableIsSet("BUKHTON_BENCH_KEEP_BOOK"))
                QFile::copy(book, qEnvironmentVariable("BUKHTON_BENCH_KEEP_BOOK"));
            save.push_back(double(t.nsecsElapsed()) / 1e6);
            t.restart();
            saveWithFsync(book, bytes);
            fsynced.push_back(double(t.nsecsElapsed()) / 1e6);
        }
        if (dialogs.shown) return 1;
        const double o = median(ours), r = median(reference), qm = median(queries), b = median(bare);
        std::printf(
            "%-8d %10.1f %12.1f %7.2f %10.2f %9.0f %10.1f %8.1f %7.2f %9.1f %9.2f %9.1f %10.1f %11.1f "
            "%8.1f %7.2f\n",
            records, o, r, o / r, o * 1000 / records, peak, qm, b, qm / b, median(check), median(known),
            median(save), median(fsynced), median(figures), median(bareFig),
            median(figures) / median(bareFig));
        std::fflush(stdout);
    }
    return 0;
}
