#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <bit>

#include "ChildProcess.h"
#include "DataM.h"
#include "Database.h"
#include "DbSafety.h"
#include "TestSupport.h"

namespace {

// Runs StartupChecks in another process, as a second start of the program would; returns whether
// it let the program go on and the first message it showed.
std::pair<bool, QString> startInAnotherProcess(const QString& dbDir) {
    const auto [r, ended] = inChildProcess([&] {
        RecordingDialogs d;
        StartupChecks checks(dbDir, d);
        const bool goesOn = checks.run();
        return (goesOn ? "1" : "0") + d.messages.value(0).toUtf8();
    });
    EXPECT_TRUE(ended);
    return {r.startsWith('1'), QString::fromUtf8(r.mid(1))};
}

QDateTime day(int d) {
    return QDateTime(QDate(2024, 5, 1).addDays(d), QTime(9, 30));
}

// A database file holding one active book and one income of 12 345,67, closed again.
class SafetyTest : public ::testing::Test {
protected:
    void SetUp() override {
        int book = p.addBook(2024, true);
        p.exec(QStringLiteral("INSERT INTO KNIGA(YEAR_ID, KV, TYPE, DATE, SUMM) VALUES(%1, 1, '+', "
                              "'2024-01-10', 12345.67)")
                   .arg(book));
        p.dm->disconnect();
    }
    QString dbDir() const { return p.ctx.folder.db(); }
    // A start of the program on day `d` that goes on, its full check of the day's copy ended.
    void startOn(int d) {
        RecordingDialogs dialogs;
        StartupChecks checks(dbDir(), dialogs, [d] { return day(d); });
        ASSERT_TRUE(checks.run());
        checks.waitForCopyCheck();
        EXPECT_EQ(dialogs.messages, QStringList());
    }
    QString amount() {
        p.dm->connect(p.dbPath());
        const QString s = p.scalar(QStringLiteral("SELECT SUMM FROM KNIGA NOT INDEXED"));
        p.dm->disconnect();
        return s;
    }
    // Flips one bit of the amount where the KNIGA table keeps it; its copy in the index stays.
    // `root`: the table's first page when the caller knows it (0: read through a connection of its own).
    void flipStoredAmount(int knownRoot = 0) {
        const int root = knownRoot ? knownRoot : [&] {
            Database db;
            db.open(p.dbPath());
            Query q(db);
            q.setSql(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name='KNIGA'"));
            q.open();
            return int(q.field(0).asInteger());
        }();
        QFile f(p.dbPath());
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        QByteArray bytes = f.readAll();
        const qint64 bits = qToBigEndian(std::bit_cast<qint64>(12345.67));
        const QByteArray needle(reinterpret_cast<const char*>(&bits), 8);
        const qsizetype at = bytes.indexOf(needle, (root - 1) * 4096);
        ASSERT_GE(at, 0);
        ASSERT_LT(at, root * 4096);
        bytes[at + 2] = char(bytes[at + 2] ^ 0x20);
        f.seek(0);
        f.write(bytes);
    }
    TestProgram p;
};

} // namespace

TEST_F(SafetyTest, ASecondCopyIsRefusedAndTheFirstKeepsWorking) {
    RecordingDialogs dialogs;
    auto first = std::make_unique<StartupChecks>(dbDir(), dialogs, [] { return day(0); });
    ASSERT_TRUE(first->run());
    p.dm->connect(p.dbPath());
    p.exec(QStringLiteral("UPDATE KNIGA SET OSNOV = 'first'"));

    const auto [goesOn, message] = startInAnotherProcess(dbDir());
    EXPECT_FALSE(goesOn);
    EXPECT_EQ(message, StartupChecks::inUseMessage());
    EXPECT_NO_THROW(p.exec(QStringLiteral("UPDATE KNIGA SET OSNOV = 'still first'")));
    EXPECT_EQ(p.scalar(QStringLiteral("SELECT OSNOV FROM KNIGA")), QStringLiteral("still first"));

    // Once the first copy has ended, the next start goes on.
    p.dm->disconnect();
    first.reset();
    EXPECT_TRUE(startInAnotherProcess(dbDir()).first);
}

TEST_F(SafetyTest, ACopyKilledOutrightDoesNotLockTheFolderForEver) {
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    if (child == 0) {
        RecordingDialogs d;
        StartupChecks checks(dbDir(), d);
        (void)!write(ready[1], checks.run() ? "1" : "0", 1);
        pause();
        _exit(0);
    }
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    ASSERT_EQ(c, '1');
    RecordingDialogs dialogs;
    EXPECT_FALSE(StartupChecks(dbDir(), dialogs).run());
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    dialogs.reset();
    EXPECT_TRUE(StartupChecks(dbDir(), dialogs).run());
    EXPECT_EQ(dialogs.messages, QStringList());
}

TEST_F(SafetyTest, AFlippedAmountStopsTheBookAndTheLastCopyComesBack) {
    startOn(0);
    ASSERT_EQ(backups::list(dbDir()).size(), 1);
    flipStoredAmount();
    ASSERT_NE(amount(), QStringLiteral("12345.67"));

    p.dm->connect(p.dbPath());
    p.dialogs.reset();
    p.dialogs.answers = {false};
    EXPECT_FALSE(checkBeforeWork(*p.dm, dbDir(), true));
    ASSERT_EQ(p.dialogs.questions.size(), 1);
    EXPECT_TRUE(p.dialogs.questions[0].startsWith(QStringLiteral("Файл базы данных повреждён: ")))
        << p.dialogs.questions[0].toStdString();
    EXPECT_TRUE(p.dialogs.questions[0].contains(backups::label(backups::list(dbDir()).first())));
    EXPECT_EQ(backups::list(dbDir()).size(), 1) << "no copy of a damaged file";

    p.dialogs.reset();
    p.dialogs.answers = {true};
    EXPECT_FALSE(checkBeforeWork(*p.dm, dbDir(), true));
    EXPECT_EQ(p.dialogs.messages.size(), 1);
    p.dm->disconnect();
    EXPECT_EQ(amount(), QStringLiteral("12345.67"));

    p.dm->connect(p.dbPath());
    p.dialogs.reset();
    EXPECT_TRUE(checkBeforeWork(*p.dm, dbDir(), true));
    EXPECT_EQ(p.dialogs.messages, QStringList());
    EXPECT_EQ(backups::list(dbDir()).size(), 2) << "a copy before every import";
}

// The full check before a book is made once per state of the file: a state already found sound is
// not read again, and any write, by the program or from outside, makes the next book check anew.
TEST_F(SafetyTest, AFileCheckedSoundIsCheckedAgainOnlyOnceItChanges) {
    p.dm->connect(p.dbPath());
    EXPECT_FALSE(knownSound(p.dm->FDConn));
    // A state counts as checked once its last write is older than the file system's clock tick.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return checkBeforeWork(*p.dm, dbDir(), false) && knownSound(p.dm->FDConn); }, 20000));
    EXPECT_TRUE(checkBeforeWork(*p.dm, dbDir(), false));
    EXPECT_EQ(p.dialogs.messages, QStringList());

    p.exec(QStringLiteral("UPDATE KNIGA SET OSNOV = 'changed'"));
    EXPECT_FALSE(knownSound(p.dm->FDConn)) << "a row written by the program";
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return checkBeforeWork(*p.dm, dbDir(), false) && knownSound(p.dm->FDConn); }, 20000));

    // Damage from outside: the next book checks the file and refuses it.
    flipStoredAmount(
        p.scalar(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name='KNIGA'")).toInt());
    EXPECT_FALSE(knownSound(p.dm->FDConn)) << "the file written from outside";
    p.dm->connect(p.dbPath());
    EXPECT_FALSE(checkBeforeWork(*p.dm, dbDir(), false));
    ASSERT_EQ(p.dialogs.messages.size(), 1); // no copy to offer
    EXPECT_TRUE(p.dialogs.messages[0].startsWith(QStringLiteral("Файл базы данных повреждён: ")));
    EXPECT_FALSE(knownSound(p.dm->FDConn));
}

TEST_F(SafetyTest, DamageThatTheQuickCheckSeesIsToldAtStartUp) {
    RecordingDialogs dialogs;
    {
        Database db;
        db.open(p.dbPath());
        Query q(db);
        q.setSql(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name='KNIGA'"));
        q.open();
        const int root = int(q.field(0).asInteger());
        db.close();
        QFile f(p.dbPath());
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // The cell count of the table's page: the tree no longer adds up.
        f.seek((root - 1) * 4096 + 3);
        f.write(QByteArray("\x00\x09", 2));
    }
    EXPECT_TRUE(StartupChecks(dbDir(), dialogs, [] { return day(0); }).run());
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages[0].startsWith(QStringLiteral("Файл базы данных повреждён: ")))
        << dialogs.messages[0].toStdString();
    EXPECT_TRUE(dialogs.messages[0].endsWith(QStringLiteral("Резервных копий нет.")));
    EXPECT_TRUE(backups::list(dbDir()).isEmpty()) << "a damaged file is not copied over good copies";
}

TEST_F(SafetyTest, OneCopyADayAtStartUpAndTheNewestTenKept) {
    RecordingDialogs dialogs;
    for (int d = 0; d < 12; ++d)
        for (int run = 0; run < 2; ++run)
            ASSERT_TRUE(StartupChecks(dbDir(), dialogs, [d] { return day(d); }).run());
    EXPECT_EQ(dialogs.messages, QStringList());
    const QStringList copies = backups::list(dbDir());
    ASSERT_EQ(copies.size(), 10);
    EXPECT_EQ(backups::label(copies.first()), QStringLiteral("12.05.2024 09:30:00"));
    EXPECT_EQ(backups::label(copies.last()), QStringLiteral("03.05.2024 09:30:00"));
    Database copy;
    copy.open(copies.first());
    Query q(copy);
    q.setSql(QStringLiteral("SELECT SUMM FROM KNIGA"));
    q.open();
    EXPECT_EQ(q.field(0).asString(), QStringLiteral("12345.67"));
}

TEST_F(SafetyTest, MissingColumnsAndTablesAreAddedWhereSafeOtherwiseTheStartStops) {
    struct Case {
        const char* what;
        const char* spoil;
        bool goesOn;
        const char* check; // a query giving "ok" once repaired
        const char* message;
    };
    const std::vector<Case> cases = {
        {"a column with a default",
         "INSERT INTO S_YEAR(NAME, YEAR) VALUES('x', 2024); INSERT INTO KNIGA(YEAR_ID, SUMM) VALUES(1, 5);"
         "ALTER TABLE KNIGA DROP COLUMN UCHET",
         true, "SELECT CASE WHEN UCHET = 1 THEN 'ok' END FROM KNIGA", ""},
        {"a plain column", "ALTER TABLE S_YEAR DROP COLUMN PATENT", true,
         "SELECT CASE WHEN count(PATENT) = 0 THEN 'ok' END FROM S_YEAR", ""},
        {"a table", "DROP TABLE TORG", true, "SELECT CASE WHEN count(*) = 0 THEN 'ok' END FROM TORG", ""},
        {"a column that cannot be added",
         "DROP TABLE S_ORG; CREATE TABLE S_ORG(\"TYPE\" varchar(2) DEFAULT 'ip', \"INN\" varchar(20))", false,
         "", "В таблице S_ORG базы данных нет столбца NAME"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestProgram fresh;
        fresh.exec(QString::fromUtf8(c.spoil));
        fresh.dm->disconnect();
        RecordingDialogs dialogs;
        EXPECT_EQ(StartupChecks(fresh.ctx.folder.db(), dialogs).run(), c.goesOn);
        if (c.goesOn) {
            EXPECT_EQ(dialogs.messages, QStringList());
            fresh.dm->connect(fresh.dbPath());
            EXPECT_EQ(fresh.scalar(QString::fromUtf8(c.check)), QStringLiteral("ok"));
        } else {
            ASSERT_EQ(dialogs.messages.size(), 1);
            EXPECT_TRUE(dialogs.messages[0].startsWith(QString::fromUtf8(c.message)))
                << dialogs.messages[0].toStdString();
        }
    }
}

// The user's restore of the oldest of ten copies: keeping the current data as a copy first must not
// push the chosen copy out before it is read; a damaged copy changes nothing.
TEST_F(SafetyTest, TheOldestCopyCanBeRestoredAndADamagedCopyIsRefused) {
    p.dm->connect(p.dbPath());
    for (int d = 0; d < backups::kKept; ++d) {
        p.exec(QStringLiteral("UPDATE KNIGA SET SUMM = %1").arg(d + 1));
        p.dm->makeBackup(dbDir(), day(d));
    }
    p.exec(QStringLiteral("UPDATE KNIGA SET SUMM = 99"));
    const QString oldest = backups::list(dbDir()).last();

    QFile damaged(backups::list(dbDir()).at(1));
    ASSERT_TRUE(damaged.open(QIODevice::ReadWrite));
    damaged.seek(4096 + 3); // the cell count of a table's page
    damaged.write(QByteArray("\x00\x09", 2));
    damaged.close();
    p.dialogs.reset();
    EXPECT_FALSE(backups::restoreChosen(*p.dm, dbDir(), damaged.fileName(), day(20)));
    ASSERT_EQ(p.dialogs.messages.size(), 1);
    EXPECT_TRUE(p.dialogs.messages[0].startsWith(
        QStringLiteral("Не удалось восстановить базу данных из копии:\r\nКопия ")))
        << p.dialogs.messages[0].toStdString();
    EXPECT_EQ(p.scalar(QStringLiteral("SELECT SUMM FROM KNIGA")), QStringLiteral("99"));

    p.dialogs.reset();
    int replaced = 0;
    p.dm->dataReplaced = [&] { ++replaced; };
    EXPECT_TRUE(backups::restoreChosen(*p.dm, dbDir(), oldest, day(21)));
    EXPECT_EQ(p.scalar(QStringLiteral("SELECT SUMM FROM KNIGA")), QStringLiteral("1"));
    EXPECT_EQ(replaced, 1);
    const QStringList copies = backups::list(dbDir());
    EXPECT_EQ(copies.size(), backups::kKept);
    EXPECT_EQ(backups::label(copies.first()), QStringLiteral("22.05.2024 09:30:00"));
}

// A flipped bit passes the quick check at start-up, so the day's copy is made of the damaged file. It
// never counts as good: its full check removes it, pruning keeps the last checked copy however many
// unchecked ones follow, the offer after the damage names that copy, and a damaged copy chosen by hand
// is refused.
TEST_F(SafetyTest, AFlippedBitNeverSpreadsIntoTheCopiesThatAreOffered) {
    startOn(0);
    ASSERT_EQ(backups::list(dbDir()).size(), 1);
    const QString good = backups::list(dbDir()).first();
    EXPECT_TRUE(backups::verified(good)) << good.toStdString();
    flipStoredAmount();

    for (int d = 1; d <= 11; ++d)
        startOn(d);
    EXPECT_EQ(backups::list(dbDir()), QStringList({good})) << "every copy of the damaged file removed";
    // Copies the check never reached (the program ended first) do not push the checked one out.
    p.dm->connect(p.dbPath());
    for (int d = 12; d < 12 + backups::kKept + 2; ++d)
        backups::make(p.dm->FDConn, dbDir(), day(d), false);
    const QStringList copies = backups::list(dbDir());
    EXPECT_EQ(copies.size(), backups::kKept + 1);
    EXPECT_EQ(copies.last(), good);
    EXPECT_EQ(backups::newestVerified(dbDir()), good);
    const QString damagedCopy = copies.first();

    // The book refuses the file and offers the checked copy, not the newest one.
    p.dialogs.reset();
    p.dialogs.answers = {true};
    EXPECT_FALSE(checkBeforeWork(*p.dm, dbDir(), true));
    ASSERT_EQ(p.dialogs.questions.size(), 1);
    EXPECT_TRUE(p.dialogs.questions[0].endsWith(
        QStringLiteral("Восстановить базу данных из последней проверенной копии от 01.05.2024 09:30:00?")))
        << p.dialogs.questions[0].toStdString();
    EXPECT_EQ(p.dialogs.messages,
              QStringList({QStringLiteral("База данных восстановлена из копии от 01.05.2024 09:30:00.")}));
    p.dm->disconnect();
    EXPECT_EQ(amount(), QStringLiteral("12345.67"));

    // A damaged copy chosen by hand is checked in full and refused; the data stays as it is.
    p.dm->connect(p.dbPath());
    p.dialogs.reset();
    EXPECT_FALSE(backups::restoreChosen(*p.dm, dbDir(), damagedCopy, day(40)));
    ASSERT_EQ(p.dialogs.messages.size(), 1);
    EXPECT_TRUE(p.dialogs.messages[0].startsWith(
        QStringLiteral("Не удалось восстановить базу данных из копии:\r\nКопия ")))
        << p.dialogs.messages[0].toStdString();
    p.dm->disconnect();
    EXPECT_EQ(amount(), QStringLiteral("12345.67"));
}

// The lock is the system's: whatever a lock file holds never refuses a start, a running copy always
// does, and a lock that cannot be taken is said.
TEST_F(SafetyTest, ALockFileLeftBehindNeverRefusesAStart) {
    const QString lock = dbDir() + QStringLiteral("bukhton.lock");
    const struct {
        const char* what;
        QByteArray content;
    } cases[] = {
        {"written on another computer", "4242\nbukhton\nstick-laptop\n6f1c2a\n"},
        {"empty", ""},
        {"naming a process that runs",
         QByteArray::number(qint64(getpid())) + "\nbukhton\n" + QSysInfo::machineHostName().toUtf8() + "\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QFile f(lock);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.content);
        f.close();
        const auto [goesOn, message] = startInAnotherProcess(dbDir());
        EXPECT_TRUE(goesOn);
        EXPECT_EQ(message, QString());
    }

    ASSERT_TRUE(QFile::remove(lock));
    ASSERT_TRUE(QDir().mkdir(lock));
    RecordingDialogs dialogs;
    EXPECT_FALSE(StartupChecks(dbDir(), dialogs).run());
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages[0].startsWith(
        QStringLiteral("Не удалось занять файл блокировки базы данных ") + QDir::toNativeSeparators(lock) +
        QStringLiteral(": на его месте папка.")))
        << dialogs.messages[0].toStdString();
}

// What a copy cut short left goes at the next start; the folders and files made for the records are
// their owner's alone even under a permissive umask.
TEST_F(SafetyTest, LeftoversGoAndTheRecordsArePrivate) {
    const mode_t oldMask = umask(022);
    QTemporaryDir root;
    const QString dir = root.path() + QStringLiteral("/program/db/");
    {
        RecordingDialogs dialogs;
        ASSERT_TRUE(StartupChecks(dir, dialogs).run());
        TDM dm(dialogs);
        dm.createDB(dir, QStringLiteral("bukhton.db"));
        dm.connect(dir + QStringLiteral("bukhton.db"));
        dm.makeBackup(dir, day(0));
    }
    const QString backup = backups::folder(dir);
    for (const char* name :
         {"bukhton-2024-05-02-093000.db.part", "bukhton-2024-05-02-093000.db.part-journal"}) {
        QFile f(backup + QString::fromUtf8(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    {
        RecordingDialogs dialogs;
        StartupChecks checks(dir, dialogs, [] { return day(1); });
        ASSERT_TRUE(checks.run());
        checks.waitForCopyCheck();
    }
    umask(oldMask);
    const QStringList left = QDir(backup).entryList(QDir::Files);
    ASSERT_EQ(left.size(), 2) << left.join(u' ').toStdString();
    for (const QString& f : left)
        EXPECT_TRUE(f.endsWith(QStringLiteral("-checked.db"))) << f.toStdString();

    auto mode = [](const QString& path) {
        struct stat st {};
        EXPECT_EQ(stat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
        return st.st_mode & 0777;
    };
    EXPECT_EQ(mode(root.path() + QStringLiteral("/program")), 0700u);
    EXPECT_EQ(mode(dir), 0700u);
    EXPECT_EQ(mode(backup), 0700u);
    EXPECT_EQ(mode(dir + QStringLiteral("bukhton.db")), 0600u);
    for (const QString& f : left)
        EXPECT_EQ(mode(backup + f), 0600u) << f.toStdString();
}
