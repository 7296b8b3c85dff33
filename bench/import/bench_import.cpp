// Bank import speed: statements of 1 000 and 10 000 documents into registers of 1 000, 10 000 and
// 100 000 records (or the sizes given on the command line), end to end through BankExchange (read, decode,
// parse, one duplicate check per document, one transaction), against bare SQLite inserting the same rows in
// one transaction. Prints medians; fails nothing. With "million 1c" or "million wallet", a statement of
// 1 000 000 documents in that format, once, with the process's peak memory.

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <sqlite3.h>

#include "BankExchange.h"
#include "BenchSupport.h"
#include "DataM.h"
#include "Dialogs.h"
#include "PreparedStatement.h"
#include "StatementImport.h"
#include "StatementReader.h"

namespace {

constexpr int kRuns = 5;

// One register row, as the import wrote it.
struct KnigaRow {
    int kv = 0;
    QString type, client, date, docNum, summ, osnov;
};

// The rows an import wrote into a register that held `records` rows.
QList<KnigaRow> writtenRows(TDM& dm, int records) {
    QList<KnigaRow> rows;
    dm.FDQ.setSql(
        QStringLiteral(
            "SELECT KV, TYPE, CLIENT, DATE, DOC_NUM, SUMM, OSNOV FROM KNIGA WHERE ID > %1 ORDER BY ID")
            .arg(records));
    dm.FDQ.open();
    for (; !dm.FDQ.eof(); dm.FDQ.next())
        rows << KnigaRow{int(dm.FDQ.field(0).asInteger()), dm.FDQ.field(1).asString(),
                         dm.FDQ.field(2).asString(),       dm.FDQ.field(3).asString(),
                         dm.FDQ.field(4).asString(),       dm.FDQ.field(5).asString(),
                         dm.FDQ.field(6).asString()};
    return rows;
}

// Reads a statement and keeps nothing of it.
class Discard : public StatementSink {
public:
    qint64 entries = 0;
    void add(const StatementEntry&) override { ++entries; }
    void clear() override { entries = 0; }
};

QString isoDay(int dayOfYear, int year) {
    return QDate(year, 1, 1).addDays(dayOfYear % 365).toString(Qt::ISODate);
}

QString inn(int i) {
    return QStringLiteral("77%1").arg(i, 8, 10, QLatin1Char('0'));
}

// A database with one book, 200 clients with INNs and `records` register rows spread over two years.
void makeRegister(const QString& path, int records) {
    PrintingDialogs dialogs;
    TDM dm(dialogs);
    const int slash = int(path.lastIndexOf(QLatin1Char('/')));
    dm.createDB(path.left(slash + 1), path.mid(slash + 1));
    dm.connect(path);
    dm.FDConn.exec(QStringLiteral("INSERT INTO S_YEAR(NAME, YEAR, DEFLT) VALUES('КУДИР', 2024, '*')"));
    std::mt19937 rng(7);
    Transaction t(dm.FDConn);
    PreparedStatement client(
        dm.FDConn, QStringLiteral("INSERT INTO S_CLIENT(NIK, NAME, INN) VALUES(:fNIK, :fNIK, :fINN)"));
    for (int i = 0; i < 200; ++i) {
        client.bind(QStringLiteral("fNIK"), QStringLiteral("Клиент %1").arg(i));
        client.bind(QStringLiteral("fINN"), inn(i));
        client.execute();
    }
    PreparedStatement row(dm.FDConn,
                          QStringLiteral("INSERT INTO KNIGA(YEAR_ID, KV, TYPE, CLIENT, DATE, DOC_NUM, "
                                         "SUMM, OSNOV) VALUES(1, 1, :fTYPE, :fCLIENT, :fDATE, "
                                         ":fNUM, :fSUMM, 'Оплата по договору')"));
    for (int i = 0; i < records; ++i) {
        row.bind(QStringLiteral("fTYPE"), i % 3 ? QStringLiteral("+") : QStringLiteral("-"));
        row.bind(QStringLiteral("fCLIENT"), QStringLiteral("Клиент %1").arg(int(rng() % 300)));
        row.bind(QStringLiteral("fDATE"), isoDay(int(rng() % 365), 2023 + int(rng() % 2)));
        row.bind(QStringLiteral("fNUM"), QString::number(100000 + i));
        row.bind(QStringLiteral("fSUMM"),
                 QStringLiteral("%1.%2").arg(rng() % 500000).arg(rng() % 100, 2, 10, QLatin1Char('0')));
        row.execute();
    }
    t.commit();
}

// A Windows-1251 1C statement of `documents` documents: two thirds incoming, a third of the
// counterparties unknown to the client book. Written a document at a time, so that making a
// million-document file costs the process no memory.
void makeStatement(const QString& path, int documents) {
    std::mt19937 rng(11);
    QStringEncoder enc("windows-1251");
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(enc(QStringLiteral("1CClientBankExchange\r\nВерсияФормата=1.03\r\nКодировка=Windows\r\n"
                               "РасчСчет=40702810900000000001\r\nСекцияРасчСчет\r\n"
                               "РасчСчет=40702810900000000001\r\nКонецРасчСчет\r\n")));
    for (int i = 0; i < documents; ++i) {
        const bool in = i % 3 != 0;
        const int other = int(rng() % 300);
        const QString date =
            QDate(2024, 1, 1).addDays(int(rng() % 365)).toString(QStringLiteral("dd.MM.yyyy"));
        const QString own = QStringLiteral("40702810900000000001");
        const QString theirs = QStringLiteral("40702810%1").arg(other, 12, 10, QLatin1Char('0'));
        QString s =
            QStringLiteral("СекцияДокумент=Платежное поручение\r\nНомер=%1\r\nДата=%2\r\nСумма=%3.%4\r\n")
                .arg(i + 1)
                .arg(date)
                .arg(rng() % 500000)
                .arg(rng() % 100, 2, 10, QLatin1Char('0'));
        s += QStringLiteral("ПлательщикСчет=%1\r\nДатаСписано=%2\r\nПлательщикИНН=%3\r\nПлательщик1=%4\r\n"
                            "ПлательщикБИК=044525411\r\nПлательщикКорсчет=30101810145250000411\r\n")
                 .arg(in ? theirs : own, in ? QString() : date,
                      in ? inn(other) : QStringLiteral("500100000001"),
                      in ? QStringLiteral("ООО \"Контрагент %1\"").arg(other) : QStringLiteral("ИП Иванов"));
        s += QStringLiteral("ПолучательСчет=%1\r\nДатаПоступило=%2\r\nПолучательИНН=%3\r\nПолучатель1=%4\r\n"
                            "ПолучательБИК=044525411\r\nПолучательКорсчет=30101810145250000411\r\n")
                 .arg(in ? own : theirs, in ? date : QString(),
                      in ? QStringLiteral("500100000001") : inn(other),
                      in ? QStringLiteral("ИП Иванов") : QStringLiteral("ООО \"Контрагент %1\"").arg(other));
        s += QStringLiteral("ВидОплаты=01\r\nОчередность=5\r\nНазначениеПлатежа=Оплата по счету %1, НДС не "
                            "облагается\r\nКонецДокумента\r\n")
                 .arg(i + 1);
        f.write(enc(s));
    }
    f.write(enc(QStringLiteral("КонецФайла\r\n")));
}

// A UTF-8 wallet operations list of `operations` lines, written a line at a time.
void makeWallet(const QString& path, int operations) {
    std::mt19937 rng(13);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(QStringLiteral(
                "Список операций по счету № 4100111222333444\nПериод: 01.01.2024 - 31.12.2024\n"
                "Владелец: Иванов И. И.\nВалюта: RUB\nТип;Дата и время;Сумма;Комиссия;Номер;Описание\n")
                .toUtf8());
    for (int i = 0; i < operations; ++i)
        f.write(QStringLiteral("%1;%2 10:15:00;%3,%4;0;%5;Оплата заказа %5 в магазине\n")
                    .arg(i % 3 ? QStringLiteral("+") : QStringLiteral("-"))
                    .arg(QDate(2024, 1, 1).addDays(int(rng() % 365)).toString(QStringLiteral("dd.MM.yyyy")))
                    .arg(rng() % 500000)
                    .arg(rng() % 100, 2, 10, QLatin1Char('0'))
                    .arg(i + 1)
                    .toUtf8());
}

// The same rows written by the SQLite C API alone: one prepared INSERT in one transaction.
double bareInsertMs(const QString& registerPath, const QString& work, const QList<KnigaRow>& rows) {
    QFile::remove(work);
    QFile::copy(registerPath, work);
    sqlite3* db = nullptr;
    sqlite3_open(work.toUtf8().constData(), &db);
    sqlite3_exec(db,
                 "PRAGMA foreign_keys=ON; PRAGMA locking_mode=EXCLUSIVE; PRAGMA synchronous=FULL; "
                 "PRAGMA cache_size=10000; PRAGMA journal_mode=DELETE;",
                 nullptr, nullptr, nullptr);
    QElapsedTimer t;
    t.start();
    sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO KNIGA (YEAR_ID, KV, TYPE, CLIENT, DATE, DOC_NUM, SUMM, OSNOV) "
                       "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)",
                       -1, &st, nullptr);
    for (const KnigaRow& r : rows) {
        const QByteArray type = r.type.toUtf8(), client = r.client.toUtf8(), date = r.date.toUtf8(),
                         num = r.docNum.toUtf8(), summ = r.summ.toUtf8(), osnov = r.osnov.toUtf8();
        sqlite3_bind_int(st, 1, 1);
        sqlite3_bind_int(st, 2, r.kv);
        sqlite3_bind_text(st, 3, type.constData(), int(type.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 4, client.constData(), int(client.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 5, date.constData(), int(date.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 6, num.constData(), int(num.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 7, summ.constData(), int(summ.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 8, osnov.constData(), int(osnov.size()), SQLITE_TRANSIENT);
        if (sqlite3_step(st) != SQLITE_DONE) std::fprintf(stderr, "bare insert: %s\n", sqlite3_errmsg(db));
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    const double ms = double(t.nsecsElapsed()) / 1e6;
    sqlite3_close(db);
    return ms;
}

void printPlan(const QString& registerPath, const QString& work) {
    QFile::remove(work);
    QFile::copy(registerPath, work);
    PrintingDialogs dialogs;
    TDM dm(dialogs);
    dm.connect(work);
    // The duplicate check's statement, with and without the document number.
    for (
        const char* sql :
        {"EXPLAIN QUERY PLAN SELECT 1 FROM KNIGA WHERE DATE = '2024-01-01' AND SUMM = '10.00' AND TYPE = '+' "
         "AND CLIENT IN ('a', 'b', 'c') AND DOC_NUM = '1' LIMIT 1",
         "EXPLAIN QUERY PLAN SELECT 1 FROM KNIGA WHERE DATE = '2024-01-01' AND SUMM = '10.00' AND TYPE = '+' "
         "AND CLIENT IN ('a', 'b', 'c') LIMIT 1"}) {
        dm.FDQ.setSql(QString::fromUtf8(sql));
        dm.FDQ.open();
        for (; !dm.FDQ.eof(); dm.FDQ.next())
            std::printf("plan: %s\n", qPrintable(dm.FDQ.field(QStringLiteral("detail")).asString()));
    }
}

struct Figures {
    double import = 0, parse = 0, bare = 0, reimport = 0;
    int written = 0;
};

// A fresh copy of the register `reg` at `work`, opened.
void freshCopy(TDM& dm, const QString& reg, const QString& work) {
    QFile::remove(work);
    QFile::copy(reg, work);
    dm.connect(work);
}

// The import of `statement` end to end, as the main window calls it, in ms.
double timedImport(TDM& dm, const QString& statement) {
    QElapsedTimer t;
    t.start();
    BankExchange(statement, dm, 1, {}, dm.dialogs());
    return double(t.nsecsElapsed()) / 1e6;
}

// One statement into fresh copies of one register, each figure the median of kRuns.
Figures measure(const QString& reg, int records, const QString& statement, const QString& work) {
    std::vector<double> imports, reimports, parses, bares;
    Figures f;
    for (int run = 0; run < kRuns; ++run) {
        QList<KnigaRow> rows;
        {
            // End to end, then the same file again: all duplicates.
            PrintingDialogs dialogs;
            TDM dm(dialogs);
            freshCopy(dm, reg, work);
            imports.push_back(timedImport(dm, statement));
            reimports.push_back(timedImport(dm, statement));
            rows = writtenRows(dm, records);
            f.written = int(rows.size());
            if (dialogs.shown) std::fprintf(stderr, "unexpected messages\n");
        }
        {
            // Reading and parsing alone.
            QElapsedTimer t;
            t.start();
            QFile file(statement);
            file.open(QIODevice::ReadOnly);
            Discard discard;
            readBankStatement(file, statement, discard);
            parses.push_back(double(t.nsecsElapsed()) / 1e6);
        }
        bares.push_back(bareInsertMs(reg, work, rows));
    }
    f.import = median(imports);
    f.reimport = median(reimports);
    f.parse = median(parses);
    f.bare = median(bares);
    return f;
}

// A statement of a million documents, one run in a process of its own (peak memory is the
// process's): the import end to end, then bare SQLite inserting the rows the import wrote.
int millionCase(const QString& kind, int kDocuments = 1000000) {
    constexpr int kRecords = 100000;
    QTemporaryDir dir;
    const QString reg = dir.filePath(QStringLiteral("register.db")),
                  work = dir.filePath(QStringLiteral("work.db"));
    const bool wallet = kind == QLatin1String("wallet");
    const QString statement =
        dir.filePath(wallet ? QStringLiteral("statement.csv") : QStringLiteral("statement.txt"));
    makeRegister(reg, kRecords);
    if (wallet)
        makeWallet(statement, kDocuments);
    else
        makeStatement(statement, kDocuments);
    const double fileMb = double(QFileInfo(statement).size()) / 1e6;
    const double before = peakMb();
    double importMs = 0, peak = 0;
    QList<KnigaRow> rows;
    {
        PrintingDialogs dialogs;
        TDM dm(dialogs);
        freshCopy(dm, reg, work);
        importMs = timedImport(dm, statement);
        peak = peakMb();
        if (dialogs.shown) std::fprintf(stderr, "unexpected messages\n");
        // What the import wrote, for the reference to write again.
        rows = writtenRows(dm, kRecords);
    }
    const double bare = bareInsertMs(reg, dir.filePath(QStringLiteral("bare.db")), rows);
    std::printf(
        "statement of %d %s (%.0f MB) into a register of %d records: import %.0f ms, peak memory %.0f MB "
        "(%.0f MB before the import); bare SQLite insert of the same %lld rows %.0f ms, import/bare %.2f\n",
        kDocuments, wallet ? "wallet operations (UTF-8 CSV)" : "1C documents (Windows-1251)", fileMb,
        kRecords, importMs, peak, before, qlonglong(rows.size()), bare, importMs / bare);
    std::fflush(stdout);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // "million 1c" or "million wallet": the million-document statement (`make bench-million`); a third
    // argument gives another number of documents.
    if (argc >= 3 && std::strcmp(argv[1], "million") == 0)
        return argc > 3 ? millionCase(QString::fromLatin1(argv[2]), std::atoi(argv[3]))
                        : millionCase(QString::fromLatin1(argv[2]));
    QTemporaryDir dir;
    const QString work = dir.filePath(QStringLiteral("work.db"));
    // Register sizes may be given on the command line; the statements are always these two.
    std::vector<int> registers;
    for (int i = 1; i < argc; ++i)
        registers.push_back(std::atoi(argv[i]));
    if (registers.empty()) registers = {1000, 10000, 100000};
    const int statements[] = {1000, 10000};
    std::vector<std::array<double, 2>> perDoc(registers.size());

    std::printf("bank import, median of %d runs (ms; us per document)\n", kRuns);
    for (size_t r = 0; r < registers.size(); ++r) {
        const QString reg = dir.filePath(QStringLiteral("register%1.db").arg(registers[r]));
        makeRegister(reg, registers[r]);
        if (r + 1 == registers.size()) printPlan(reg, work);
        for (int d = 0; d < 2; ++d) {
            const QString statement = dir.filePath(QStringLiteral("statement%1.txt").arg(statements[d]));
            if (r == 0) makeStatement(statement, statements[d]);
            const Figures f = measure(reg, registers[r], statement, work);
            perDoc[r][size_t(d)] = f.import * 1000 / statements[d];
            std::printf(
                "register %6d, statement %5d: import %7.1f ms = %5.1f us/doc (read+parse %5.1f, checks and "
                "writes %6.1f; bare SQLite insert %6.1f, import/bare %.2f); again, all duplicates: %5.1f "
                "us/doc; %d rows written\n",
                registers[r], statements[d], f.import, perDoc[r][size_t(d)], f.parse, f.import - f.parse,
                f.bare, f.import / f.bare, f.reimport * 1000 / statements[d], f.written);
            std::fflush(stdout);
        }
    }
    for (int d = 0; d < 2 && registers.size() > 1; ++d)
        std::printf("statement %5d: us/doc into %d records / into %d records = %.2f\n", statements[d],
                    registers.back(), registers.front(),
                    perDoc.back()[size_t(d)] / perDoc.front()[size_t(d)]);
    return 0;
}
