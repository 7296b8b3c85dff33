#include <gtest/gtest.h>

#include <iostream>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include "BankExchange.h"
#include "DataM.h"
#include "RecordCardLogic.h"
#include "RecordStatements.h"
#include "TestSupport.h"

// A power cut cannot be staged in a test, but a process killed at any instant can: whatever point
// the kill hits, the file must open, pass the integrity check and hold all or none of one import.

namespace {

constexpr int kDocs = 20000;

QByteArray statementText() {
    QByteArray t = "1CClientBankExchange\r\nВерсияФормата=1.03\r\nРасчСчет=40702810900000000001\r\n";
    for (int i = 1; i <= kDocs; ++i) {
        const QDate d = QDate(2024, 1, 1).addDays(i % 365);
        t += "СекцияДокумент=Платежное поручение\r\nНомер=" + QByteArray::number(i) +
             "\r\nДата=" + d.toString("dd.MM.yyyy").toUtf8() + "\r\nСумма=" + QByteArray::number(100 + i) +
             ".50\r\nПлательщикИНН=7701" + QByteArray::number(i) + "\r\nПлательщик1=ООО Клиент " +
             QByteArray::number(i) +
             "\r\nПолучательСчет=40702810900000000001\r\nПолучательИНН=500100000001\r\n"
             "НазначениеПлатежа=crash-import\r\nКонецДокумента\r\n";
    }
    return t + "КонецФайла\r\n";
}

// Runs `work` in a child process and kills it after `delayMs` (never, when negative).
void runAndKill(const std::function<void()>& work, int delayMs) {
    const pid_t child = fork();
    if (child == 0) {
        work();
        _exit(0);
    }
    ASSERT_GT(child, 0);
    if (delayMs >= 0) {
        QThread::msleep(delayMs);
        kill(child, SIGKILL);
    }
    int status = 0;
    waitpid(child, &status, 0);
}

struct Check {
    QString integrity;
    int rows = 0;
};

Check inspect(const QString& dbPath, const QString& countSql) {
    RecordingDialogs quiet;
    TDM dm(quiet);
    dm.connect(dbPath);
    Check c;
    c.integrity = dm.select(Statement("PRAGMA integrity_check"))->field(0).asString();
    c.rows = int(dm.select(Statement(countSql))->field(0).asInteger());
    return c;
}

} // namespace

TEST(CrashSafety, KilledImportLeavesAllOrNoneOfItsRows) {
    TestProgram p;
    const int book = p.addBook(2024, true);
    for (int i = 0; i < 200; ++i)
        p.addKniga(book, 1, "+", "2024-01-10", QString::number(i), "earlier");
    const QString file = p.dir.filePath("statement.txt");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(statementText());
    f.close();
    const QString db = p.dbPath();
    p.dm->disconnect(); // the child must be the only one holding the file

    const QString count = "SELECT count(*) FROM KNIGA WHERE OSNOV = 'crash-import'";
    // How long an undisturbed import takes here, on a copy: the kills fall across that span, most of
    // them near its end, where the rows are written and committed.
    const QString copy = p.dir.filePath("copy.db");
    ASSERT_TRUE(QFile::copy(db, copy));
    QElapsedTimer clock;
    clock.start();
    runAndKill(
        [&] {
            RecordingDialogs d;
            TDM dm(d);
            dm.connect(copy);
            BankExchange(file, dm, book, {}, d);
        },
        -1);
    const double span = double(clock.elapsed());
    ASSERT_EQ(inspect(copy, count).rows, kDocs);

    QList<int> seen;
    for (double at : {0.0, 0.3, 0.6, 0.8, 0.88, 0.93, 0.96, 0.98, 0.99, 1.0, 1.02, 1.05}) {
        const int delay = int(at * span);
        runAndKill(
            [&] {
                RecordingDialogs d;
                TDM dm(d);
                dm.connect(db);
                dm.CreateFunc();
                BankExchange(file, dm, book, {}, d);
            },
            delay);
        const Check c = inspect(db, count);
        EXPECT_EQ(c.integrity, "ok") << "killed after " << delay << " ms";
        EXPECT_TRUE(c.rows == 0 || c.rows == kDocs) << c.rows << " rows after a kill at " << delay << " ms";
        EXPECT_EQ(inspect(db, "SELECT count(*) FROM KNIGA WHERE CLIENT = 'earlier'").rows, 200);
        seen << c.rows;
        if (c.rows == kDocs) break; // the import finished before the kill: later kills prove nothing
    }
    std::cout << "rows after each kill: " << seen.size() << " kills, last " << seen.last() << "\n";
    // Left alone, the import completes.
    if (seen.last() != kDocs) {
        runAndKill(
            [&] {
                RecordingDialogs d;
                TDM dm(d);
                dm.connect(db);
                BankExchange(file, dm, book, {}, d);
            },
            -1);
        EXPECT_EQ(inspect(db, count).rows, kDocs);
    }
}

TEST(CrashSafety, KilledCardSavesLeaveWholeRows) {
    TestProgram p;
    const int book = p.addBook(2024, true);
    const QString db = p.dbPath();
    p.dm->disconnect();
    for (int delay : {5, 50, 200}) {
        runAndKill(
            [&] {
                RecordingDialogs d;
                TDM dm(d);
                dm.connect(db);
                for (int i = 0; i < 5000; ++i) {
                    DohodValues v;
                    v.yearId = book;
                    v.kv = 2;
                    v.income = true;
                    v.client = "Клиент";
                    v.oper = "Продажа";
                    v.date = QDate(2024, 5, 1);
                    v.docNum = QString::number(i);
                    v.summ = Money::fromUnits(12345600);
                    v.osnov = QString(200, QChar(u'Ж'));
                    saveCardRecord(dm, "Save/DohodForm", [&] { dm.saveDohod(0, v); });
                }
            },
            delay);
        const Check c =
            inspect(db, "SELECT count(*) FROM KNIGA WHERE SUMM <> 1234.56 OR length(OSNOV) <> 200 "
                        "OR DATE <> '2024-05-01' OR TYPE <> '+' OR YEAR_ID <> " +
                            QString::number(book));
        EXPECT_EQ(c.integrity, "ok") << "killed after " << delay << " ms";
        EXPECT_EQ(c.rows, 0) << "partial rows after a kill at " << delay << " ms";
    }
}
