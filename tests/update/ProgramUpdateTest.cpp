#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "DataM.h"
#include "Functions.h"
#include "HttpTestServer.h"
#include "Program.h"
#include "TestSupport.h"
#include "TfAbout.h"
#include "TfMain.h"
#include "TfUpdate.h"
#include "UpdateTestSupport.h"

namespace {

const QByteArray kVersionPath = "/jdownloads/soft-update/Bukhton_last-ver.txt";
const QByteArray kInstallerPath = "/jdownloads/soft-update/DownloadLastUpdate.php";

// A program folder whose database already has an active book and an organisation, so that the
// start-up asks nothing but what the update brings.
class ProgramRun : public ::testing::Test {
protected:
    QTemporaryDir dir;
    RecordingDialogs dialogs;
    RecordingShell shell;
    HttpTestServer server;
    std::unique_ptr<Program> program;
    QStringList modalTitles;
    int timeoutMs = 5000;
    // Runs on every modal window the start-up opens.
    std::function<void(QWidget*)> onModal = [](QWidget* w) { w->close(); };

    void SetUp() override {
        RecordingDialogs quiet;
        TDM dm(quiet);
        dm.createDB(dir.path() + "/db/", "bukhton.db");
        dm.connect(dir.path() + "/db/bukhton.db");
        dm.execute(Statement(
            "INSERT INTO S_YEAR(NAME, YEAR, DATE, DEFLT) VALUES('КУДИР УСН', 2024, '01.01.2024', '*')"));
        dm.execute(Statement("INSERT INTO S_ORG(TYPE, NAME, INN) VALUES('ip', 'Иванов', '500100732259')"));
    }

    void start(const QByteArray& versionFile, const QByteArray& installer = {}, qint64 holdAfter = 0) {
        HttpTestServer::Response version;
        version.body = versionFile;
        version.holdAfter = holdAfter;
        server.route(kVersionPath, version);
        HttpTestServer::Response setup;
        setup.body = installer;
        server.route(kInstallerPath, setup);
        AppContext ctx;
        ctx.folder = ProgramFolder(dir.path());
        ctx.dialogs = &dialogs;
        ctx.shell = &shell;
        ctx.updateBaseUrl = server.baseUrl();
        ctx.updateTimeoutMs = timeoutMs;
        program = std::make_unique<Program>(ctx);
    }

    // Shows the main window as main() does; from then on acts on each modal window that opens.
    void showMain() {
        QObject::connect(&watcher, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || modal == lastModal) return;
            lastModal = modal;
            modalTitles << modal->windowTitle();
            onModal(modal);
        });
        watcher.start(10);
        program->fMain->show();
        ASSERT_TRUE(QTest::qWaitFor([this] { return program->fMain->startedUp(); }, 30000));
    }
    QTimer watcher;
    QWidget* lastModal = nullptr;

    // Starts the download in the update window; any other window is closed.
    static void clickDownload(QWidget* w) {
        if (!qobject_cast<TfUpdate*>(w)) return void(w->close());
        QTest::mouseClick(w->findChild<QPushButton*>("btnDownload"), Qt::LeftButton);
    }

    QString installerFile() const { return dir.path() + "/update/Bukhton_Setup.exe"; }
};

} // namespace

TEST_F(ProgramRun, SameVersionStartsWithoutTheUpdateWindow) {
    start(getAppVersion().toUtf8());
    showMain();
    ASSERT_TRUE(waitFor([&] { return program->fUpdate->checkEnded(); }));
    QApplication::processEvents();
    EXPECT_FALSE(program->fUpdate->needUpdate());
    EXPECT_FALSE(modalTitles.contains("Проверка обновления")) << modalTitles.join("|").toStdString();
    EXPECT_TRUE(program->fMain->isVisible());
}

// The whole road: the start-up finds a newer version, the user downloads it from the window that
// opens, the installer verifies, the shell starts it and the program ends.
TEST_F(ProgramRun, NewerVersionIsOfferedDownloadedStartedAndTheProgramEnds) {
    SigningKey key;
    const QByteArray installer = key.sign(installerBytes(80000, 6));
    start("99.0\r\nНовая форма книги.", installer);
    program->fUpdate->InstallerKey = key.publicKey;
    onModal = clickDownload;
    showMain();
    ASSERT_TRUE(waitFor([&] { return !program->fMain->isVisible(); }));
    EXPECT_EQ(modalTitles.count("Проверка обновления"), 1) << modalTitles.join("|").toStdString();
    EXPECT_EQ(shell.opened, QStringList{installerFile()});
    EXPECT_TRUE(server.requests.last().endsWith(
        "&params=" + QString::fromLatin1(QByteArray("INN=500100732259").toBase64())))
        << server.requests.last().toStdString();
    EXPECT_FALSE(program->fMain->isVisible());
    EXPECT_FALSE(program->DM->connected()); // the main window's close ran
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join("|").toStdString();
}

TEST_F(ProgramRun, AnUnverifiedInstallerLeavesTheProgramRunning) {
    SigningKey key;
    SigningKey stranger;
    start("99.0", stranger.sign(installerBytes(80000, 6)));
    program->fUpdate->InstallerKey = key.publicKey;
    onModal = clickDownload;
    showMain();
    ASSERT_TRUE(waitFor([&] { return !dialogs.messages.isEmpty() && !program->fUpdate->isVisible(); }));
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages[0].startsWith("Не удалось запустить обновление.\r\n"));
    EXPECT_TRUE(shell.opened.isEmpty());
    EXPECT_FALSE(QFile::exists(installerFile()));
    EXPECT_TRUE(program->fMain->isVisible());
    EXPECT_TRUE(program->DM->connected());
}

// A genuine installer of the running version, offered by a server that claims a newer one, would take
// the user back: it is refused like an unsigned one.
TEST_F(ProgramRun, AGenuineInstallerThatIsNotNewerIsRefused) {
    SigningKey key;
    start("99.0", key.sign(installerBytes(80000, 6), getAppVersion()));
    program->fUpdate->InstallerKey = key.publicKey;
    onModal = clickDownload;
    showMain();
    ASSERT_TRUE(waitFor([&] { return !dialogs.messages.isEmpty() && !program->fUpdate->isVisible(); }));
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages[0].startsWith(
        "Не удалось запустить обновление.\r\nФайл обновления содержит версию "))
        << dialogs.messages[0].toStdString();
    EXPECT_TRUE(shell.opened.isEmpty());
    EXPECT_FALSE(QFile::exists(installerFile()));
    EXPECT_TRUE(program->fMain->isVisible());
}

// The main window is there and answers while the server is still writing its answer; the newer
// version it then announces brings the update window over the main window.
TEST_F(ProgramRun, ALateAnswerBringsTheUpdateWindowOverTheWorkingMainWindow) {
    start("99.0\r\nНовая форма книги.", {}, 2);
    showMain();
    EXPECT_TRUE(program->fMain->isVisible());
    EXPECT_EQ(program->fMain->windowTitle(), "Бухтон | ИП Иванов");
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_FALSE(program->fUpdate->checkEnded());
    program->fMain->findChild<QAction*>("acDohod")->trigger();
    EXPECT_TRUE(program->fMain->registerShown("Dohod"));
    EXPECT_TRUE(modalTitles.isEmpty()) << modalTitles.join("|").toStdString();

    QWidget* over = nullptr;
    onModal = [&](QWidget* w) {
        over = w->parentWidget();
        w->close();
    };
    // The answer has begun: the server holds the rest of it until released.
    ASSERT_TRUE(waitFor([&] { return !server.requests.isEmpty(); }));
    EXPECT_FALSE(program->fUpdate->checkEnded());
    server.release();
    ASSERT_TRUE(waitFor([&] { return modalTitles.contains("Проверка обновления"); }))
        << modalTitles.join("|").toStdString();
    EXPECT_EQ(over, program->fMain.get());
    EXPECT_TRUE(program->fUpdate->needUpdate());
    EXPECT_TRUE(program->fMain->isVisible());
}

// A server that never answers costs nothing but the request: the check ends at its limit, quietly.
TEST_F(ProgramRun, ASilentServerNeitherHoldsTheStartNorShowsAnything) {
    server.setSilent(true);
    timeoutMs = 500;
    start("99.0");
    showMain();
    EXPECT_TRUE(program->fMain->isVisible());
    EXPECT_FALSE(program->fUpdate->checkEnded());
    program->fMain->findChild<QAction*>("acDohod")->trigger();
    EXPECT_TRUE(program->fMain->registerShown("Dohod"));
    ASSERT_TRUE(waitFor([&] { return program->fUpdate->checkEnded(); }, 20000));
    QApplication::processEvents();
    EXPECT_FALSE(program->fUpdate->needUpdate());
    EXPECT_TRUE(modalTitles.isEmpty()) << modalTitles.join("|").toStdString();
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join("|").toStdString();
}
