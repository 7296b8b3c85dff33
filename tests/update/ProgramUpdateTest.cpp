#include <gtest/gtest.h>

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
    // Runs on every modal window the start-up opens.
    std::function<void(QWidget*)> onModal = [](QWidget* w) { w->close(); };

    void SetUp() override {
        RecordingDialogs quiet;
        TDM dm(quiet);
        dm.createDB(dir.path() + "/db/", "bukhton.db");
        dm.connect(dir.path() + "/db/bukhton.db");
        dm.FDConn.exec(
            "INSERT INTO S_YEAR(NAME, YEAR, DATE, DEFLT) VALUES('КУДИР УСН', 2024, '01.01.2024', '*')");
        dm.FDConn.exec("INSERT INTO S_ORG(TYPE, NAME, INN) VALUES('ip', 'Иванов', '500100732259')");
    }

    void start(const QByteArray& versionFile, const QByteArray& installer = {}) {
        HttpTestServer::Response version;
        version.body = versionFile;
        server.route(kVersionPath, version);
        HttpTestServer::Response setup;
        setup.body = installer;
        server.route(kInstallerPath, setup);
        AppContext ctx;
        ctx.programDir = dir.path() + "/";
        ctx.dialogs = &dialogs;
        ctx.shell = &shell;
        ctx.updateBaseUrl = server.baseUrl();
        ctx.updateTimeoutMs = 5000;
        program = std::make_unique<Program>(ctx);
    }

    // Shows the main window as main() does, acting on each modal window that opens meanwhile.
    void showMain() {
        QTimer watcher;
        QWidget* last = nullptr;
        QObject::connect(&watcher, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || modal == last) return;
            last = modal;
            modalTitles << modal->windowTitle();
            onModal(modal);
        });
        watcher.start(10);
        program->fMain->show();
        ASSERT_TRUE(QTest::qWaitFor([this] { return program->fMain->startedUp(); }, 30000));
    }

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
    EXPECT_FALSE(program->w.update->needUpdate());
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
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages[0].startsWith("Не удалось запустить обновление.\r\n"));
    EXPECT_TRUE(shell.opened.isEmpty());
    EXPECT_FALSE(QFile::exists(installerFile()));
    EXPECT_TRUE(program->fMain->isVisible());
    EXPECT_TRUE(program->DM->connected());
}
