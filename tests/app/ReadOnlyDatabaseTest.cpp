#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include "DataM.h"
#include "DbSafety.h"
#include "Program.h"
#include "ProgramFixture.h"
#include "TestSupport.h"
#include "TfMain.h"
#include "TfOrg.h"

static void PrintTo(const QStringList& l, std::ostream* os) {
    *os << '[' << l.join(QStringLiteral("\", \"")).prepend('"').append('"').toStdString() << ']';
}

namespace {

// Makes a file or folder immutable for as long as it lives: unlike permission bits, that stops root
// too, as whom the tests run.
class Immutable {
public:
    explicit Immutable(QString path) : path_(std::move(path)) {
        ok_ = QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), path_}) == 0;
    }
    ~Immutable() {
        if (ok_) QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), path_});
    }
    bool ok() const { return ok_; }

private:
    QString path_;
    bool ok_ = false;
};

} // namespace

// A database that cannot be written, the file itself or its folder: the start says so once, shows
// the data and asks for nothing; a save then fails with the same Russian sentence.
TEST(ReadOnlyDatabase, IsToldOnceAtStartAndASaveFailsInRussian) {
    for (const bool wholeFolder : {false, true}) {
        SCOPED_TRACE(wholeFolder ? "the folder" : "the file");
        TestProgram tp;
        tp.addBook(2024, true, QStringLiteral("КУДИР 2024"));
        tp.addOrg(QStringLiteral("ip"), QStringLiteral("Иванов"));
        tp.dm->disconnect();
        const Immutable frozen(wholeFolder ? tp.ctx.folder.db() : tp.dbPath());
        if (!frozen.ok()) GTEST_SKIP() << "chattr +i does not work on this file system";

        RecordingDialogs dialogs;
        StartupChecks checks(tp.ctx.folder.db(), dialogs);
        ASSERT_TRUE(checks.run());
        AppContext ctx = tp.ctx;
        ctx.dialogs = &dialogs;
        ctx.updateBaseUrl = QStringLiteral("http://127.0.0.1:9");
        ctx.updateTimeoutMs = 500;
        Program program(ctx);
        // Nothing may ask: a book choice or organisation card would be a fault here.
        QStringList asked;
        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, [&] {
            if (QWidget* w = QApplication::activeModalWidget()) {
                asked << w->windowTitle();
                w->close();
            }
        });
        closer.start(10);
        program.fMain->FormShow();
        closer.stop();
        EXPECT_EQ(dialogs.messages, QStringList{StartupChecks::readOnlyMessage(tp.dbPath())});
        EXPECT_EQ(asked, QStringList());
        EXPECT_TRUE(program.DM->connected());
        EXPECT_EQ(program.fMain->windowTitle(), QStringLiteral("Бухтон | ИП Иванов"));
        EXPECT_EQ(program.fMain->findChild<QLabel*>("lblActiveBook")->text(), QStringLiteral("КУДИР 2024"));

        dialogs.reset();
        program.fOrg->FormShow();
        child<QPlainTextEdit>(program.fOrg.get(), "fName")->setPlainText(QStringLiteral("Петров"));
        program.fOrg->btnSaveClick();
        EXPECT_EQ(dialogs.messages, QStringList{StartupChecks::readOnlyMessage(tp.dbPath())});
        program.fMain->close();
    }
}

// A folder that cannot be written and holds no database yet: the start says what is wrong and what to
// do, not to set a path in the settings the program cannot open without a database.
TEST(ReadOnlyDatabase, AFolderWhereNoDatabaseCanBeCreatedIsSaidAsIt) {
    QTemporaryDir dir;
    const QString db = dir.path() + QStringLiteral("/db/");
    ASSERT_TRUE(QDir().mkpath(db));
    const Immutable frozen(db);
    if (!frozen.ok()) GTEST_SKIP() << "chattr +i does not work on this file system";
    RecordingDialogs dialogs;
    StartupChecks checks(db, dialogs);
    ASSERT_TRUE(checks.run());
    AppContext ctx;
    ctx.folder = ProgramFolder(dir.path());
    ctx.dialogs = &dialogs;
    RecordingShell shell;
    ctx.shell = &shell;
    ctx.updateBaseUrl = QStringLiteral("http://127.0.0.1:9");
    ctx.updateTimeoutMs = 500;
    Program program(ctx);
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (QWidget* w = QApplication::activeModalWidget()) w->close();
    });
    closer.start(10);
    program.fMain->FormShow();
    closer.stop();
    ASSERT_FALSE(dialogs.messages.isEmpty());
    EXPECT_EQ(dialogs.messages.first(),
              QStringLiteral("База данных не доступна: файл %1 не удалось создать, папка %2 закрыта для "
                             "записи.\r\nДайте своей учётной записи право записи в эту папку или перенесите "
                             "папку программы туда, где запись разрешена, и запустите программу снова.")
                  .arg(QDir::toNativeSeparators(db + QStringLiteral("bukhton.db")),
                       QDir::toNativeSeparators(QDir::cleanPath(db))));
    EXPECT_FALSE(program.DM->connected());
    program.fMain->close();
}
