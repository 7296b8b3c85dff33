/*
 * Drives the real update window against a local server and checks what the user sees, what lies in
 * the update folder and what is handed to the shell. A typical test sets the installer route,
 * calls create() to build the window and wait for its version check, sets the test key, then calls
 * download() and waits with ended(). Dialogs and shell calls are recorded by the test program
 * rather than performed, so they can be compared afterwards. Responses held half-way give a test a
 * stable moment in the middle of a transfer, and server.release() lets it finish.
 */
#include <gtest/gtest.h>

#include <memory>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "Functions.h"
#include "HttpTestServer.h"
#include "TestSupport.h"
#include "TfUpdate.h"
#include "UpdateInfo.h"
#include "UpdateTestSupport.h"

namespace {

const QByteArray kVersionPath = "/jdownloads/soft-update/Bukhton_last-ver.txt";
const QByteArray kInstallerPath = "/jdownloads/soft-update/DownloadLastUpdate.php";
const QString kNewer = "99.0";

// Looks a widget up by object name and type together; a mismatch in either gives null and records
// a failure carrying the name, so a renamed control is easy to trace.
template <class T> T* child(QWidget& w, const char* name) {
    T* c = w.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
}

QString labelText(QWidget& w, const char* name) {
    return child<QLabel>(w, name)->text();
}
// isHidden() tells whether the widget itself was hidden, whatever its parent's state. isVisible()
// would be false for every child until the window is shown, and several tests ask before that.
bool shown(QWidget& w, const char* name) {
    return !child<QWidget>(w, name)->isHidden();
}
bool enabled(QWidget& w, const char* name) {
    return child<QWidget>(w, name)->isEnabled();
}
void click(QWidget& w, const char* name) {
    QTest::mouseClick(child<QPushButton>(w, name), Qt::LeftButton);
}

HttpTestServer::Response body(const QByteArray& bytes) {
    HttpTestServer::Response r;
    r.body = bytes;
    return r;
}

// The target the window is expected to request: the announced version, then the tax number as
// Base64 of "INN=" plus the digits. With no organisation the part after "INN=" is empty, but the
// parameter is still sent.
QString query(const QString& inn) {
    return QString::fromLatin1(kInstallerPath) + "?app=Bukhton&ver=" + kNewer +
           "&params=" + QString::fromLatin1(("INN=" + inn.toUtf8()).toBase64());
}

// One program folder, one update server announcing a newer version, and the update window created
// against them as the program creates it at start-up.
class UpdateWindow : public ::testing::Test {
protected:
    // Members are destroyed in reverse order, so the window goes first, while the database and
    // context in tp and the server it talks to still exist. Keep win declared after them.
    HttpTestServer server;
    TestProgram tp;
    // Whether a card with unsaved input is open, as the program tells the window.
    std::function<bool()> cardOpen = [] { return false; };
    std::unique_ptr<TfUpdate> win;

    // The route and the context have to be ready before the window is built, because building it
    // is enough to start the check; tests that never call link() also see it end. Calling create()
    // again replaces the window. A failed ASSERT in here leaves only this helper, not the test
    // that called it.
    void create(const QByteArray& versionFile = kNewer.toUtf8()) {
        server.route(kVersionPath, body(versionFile));
        tp.ctx.updateBaseUrl = server.baseUrl();
        tp.ctx.updateTimeoutMs = 5000;
        win = std::make_unique<TfUpdate>(tp.ctx, nullptr);
        // The lambda reads the cardOpen member at the time of each call, so a test may assign its
        // own function before or after create().
        win->link(tp.dm.get(), [this] { return cardOpen(); });
        ASSERT_TRUE(waitFor([&] { return win->checkEnded(); }));
    }
    QString installerFile() const { return tp.ctx.folder.update() + "Bukhton_Setup.exe"; }
    // Hidden files are listed as well, so a leftover partial file under a dotted name would be
    // noticed. A folder that does not exist gives an empty list.
    QStringList updateFolder() const {
        return QDir(tp.ctx.folder.update()).entryList(QDir::Files | QDir::Hidden);
    }
    QByteArray fileBytes() const {
        QFile f(installerFile());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void download() {
        win->show();
        click(*win, "btnDownload");
    }
    // Downloads `installer` as a user who goes back to work meanwhile: the window closed with Esc
    // half-way, `card` opened, then the transfer completes; `answer` replies to any question.
    void downloadBehind(QWidget& card, const QByteArray& installer, const QByteArray& key, bool answer) {
        // The server stops after 10 KB, which makes the label's "10 KB" a reliable sign that the
        // transfer is under way. Only then is Esc pressed and the card shown, and only then is the
        // rest released, so completion is certain to find the window closed and the card open. The
        // recorders are cleared after create(), so that they hold only what this download causes.
        HttpTestServer::Response r = body(installer);
        r.holdAfter = 10 * 1024;
        server.route(kInstallerPath, r);
        create();
        win->InstallerKey = key;
        tp.dialogs.reset();
        tp.dialogs.answers = {answer};
        tp.shell.opened.clear();
        download();
        ASSERT_TRUE(
            waitFor([&] { return labelText(*win, "LabelGlobalSpeed").startsWith("Загружено: 10 KB"); }));
        QTest::keyClick(win.get(), Qt::Key_Escape);
        card.show();
        server.release();
        ASSERT_TRUE(ended());
    }
    // Both final texts count as an end, so the caller still has to check which one it was. The
    // label may keep the text of an earlier download in the same window, and then this returns at
    // once; a test that downloads repeatedly clears the label first or waits for something else.
    bool ended() {
        return waitFor([&] {
            const QString t = labelText(*win, "LabelGlobalSpeed");
            return t == "файл загружен" || t == "загрузка прервана";
        });
    }
};

} // namespace

TEST_F(UpdateWindow, ShowsTheResultOfTheCheck) {
    auto gone = std::make_unique<HttpTestServer>();
    const QString nobody = gone->baseUrl();
    gone.reset(); // a port where nothing listens
    // Status 0 marks the row that uses the address where nothing listens. The 404 row has "99.0"
    // as its body, yet expects no update: the content of an error answer must not be taken for a
    // version.
    const struct {
        const char* name;
        int status;
        QByteArray file;
        bool need;
        bool failed;
        QString memo; // the memo's start
        QString lastVer;
    } cases[] = {
        {"same version", 200, getAppVersion().toUtf8(), false, false, "Актуальная версия: " + getAppVersion(),
         "Актуальная версия: " + getAppVersion()},
        {"newer version with notes", 200, QString("99.0\r\nИсправлены ошибки.\r\n").toUtf8(), true, false,
         "Актуальная версия: 99.0\nИсправлены ошибки.", "Актуальная версия: 99.0"},
        // No answer is not "you have the latest version": the window says the check failed.
        {"file missing", 404, "99.0", false, true, checkFailedText(), "Актуальная версия: неизвестна"},
        {"empty file", 200, "", false, true, checkFailedText(), "Актуальная версия: неизвестна"},
        {"server unreachable", 0, "", false, true, checkFailedText(), "Актуальная версия: неизвестна"},
    };
    for (const auto& c : cases) {
        HttpTestServer s;
        HttpTestServer::Response r = body(c.file);
        r.status = c.status;
        s.route(kVersionPath, r);
        tp.ctx.updateBaseUrl = c.status ? s.baseUrl() : nobody;
        TfUpdate window(tp.ctx, nullptr);
        ASSERT_TRUE(waitFor([&] { return window.checkEnded(); })) << c.name;
        EXPECT_EQ(window.needUpdate(), c.need) << c.name;
        const QString memo = child<QPlainTextEdit>(window, "Memo1")->toPlainText();
        // A failed check is compared by the start of the memo only, so more text may follow; the
        // other rows must match to the last character.
        EXPECT_TRUE(c.failed ? memo.startsWith(c.memo) : memo == c.memo)
            << c.name << ": " << memo.toStdString();
        EXPECT_EQ(labelText(window, "lblVersion"), "Текущая версия: " + getAppVersion()) << c.name;
        // Exactly one of the three result labels is shown in each row: newer version, no newer
        // version, or check failed. The download button goes with the first.
        EXPECT_EQ(shown(window, "lblNewYes"), c.need) << c.name;
        EXPECT_EQ(shown(window, "lblNewNo"), !c.need && !c.failed) << c.name;
        EXPECT_EQ(shown(window, "lblCheckFailed"), c.failed) << c.name;
        EXPECT_EQ(shown(window, "btnDownload"), c.need) << c.name;
        window.show();
        EXPECT_EQ(labelText(window, "lblLastVer"), c.lastVer) << c.name;
        window.close();
    }
}

// A failed check is asked again on request, and the window shows the new answer.
TEST_F(UpdateWindow, CheckAgainAsksTheServerAgain) {
    HttpTestServer::Response missing = body("");
    missing.status = 503;
    missing.reason = "Service Unavailable";
    server.route(kVersionPath, missing);
    tp.ctx.updateBaseUrl = server.baseUrl();
    TfUpdate window(tp.ctx, nullptr);
    ASSERT_TRUE(waitFor([&] { return window.checkEnded(); }));
    ASSERT_TRUE(shown(window, "lblCheckFailed"));

    // Replacing the route on the same server keeps its request list, so the two equal GET lines
    // below prove that the second answer was fetched and not remembered.
    server.route(kVersionPath, body(kNewer.toUtf8()));
    window.checkAgain();
    // This wait means something only if checkAgain() has already withdrawn the first check's ended
    // state; otherwise it would pass immediately and the request count would still be one.
    ASSERT_TRUE(waitFor([&] { return window.checkEnded(); }));
    EXPECT_EQ(server.requests, QStringList(2, "GET " + QString::fromLatin1(kVersionPath)));
    EXPECT_TRUE(window.needUpdate());
    EXPECT_FALSE(shown(window, "lblCheckFailed"));
    EXPECT_TRUE(shown(window, "lblNewYes"));
    EXPECT_TRUE(shown(window, "btnDownload"));
    window.show();
    EXPECT_EQ(labelText(window, "lblLastVer"), "Актуальная версия: " + kNewer);
}

// What the server says is text: markup is shown as written, in the label's own font, and a long line
// stays inside the window.
TEST_F(UpdateWindow, ServerTextIsPlainTextInsideTheWindow) {
    const QByteArray heading = "<h1 style=\"color:red\">99.0</h1>\n<b>notes</b>";
    const QByteArray longLine = QByteArray(3000, '9') + "\nnotes";
    for (const QByteArray& file : {heading, longLine}) {
        create(file);
        win->show();
        QLabel* last = child<QLabel>(*win, "lblLastVer");
        // The version is the text up to the first newline, and the label must hold all of it, even
        // the 3000 digits.
        EXPECT_EQ(last->text(), "Актуальная версия: " + QString::fromUtf8(file.left(file.indexOf('\n'))));
        // The height allows one line of the label's own font plus margins. Markup rendered as a
        // heading would be taller, and so would a long line that wrapped.
        EXPECT_LE(last->sizeHint().height(), last->fontMetrics().height() + 2 * last->margin() + 2);
        EXPECT_TRUE(win->rect().contains(last->geometry())) << last->geometry().width();
        EXPECT_EQ(child<QPlainTextEdit>(*win, "Memo1")->toPlainText(),
                  "Актуальная версия: " + QString::fromUtf8(file));
        win->close();
    }
}

// The cancel button shows its cross whatever fonts the system has: a picture, and no character its
// font lacks.
TEST_F(UpdateWindow, TheCancelButtonIsAPicture) {
    create();
    QPushButton* cancel = child<QPushButton>(*win, "btnCancelDownload");
    const QFontMetrics metrics(cancel->font());
    for (const char32_t c : cancel->text().toUcs4())
        EXPECT_TRUE(metrics.inFontUcs4(c)) << "U+" << std::hex << unsigned(c);
    // The loop above has nothing to check if the button has no text, so the icon has to carry the
    // cross. An icon can be non-null and still fully transparent, hence the search for at least
    // one pixel with some opacity.
    ASSERT_FALSE(cancel->icon().isNull());
    const QImage picture = cancel->icon().pixmap(cancel->iconSize()).toImage();
    EXPECT_TRUE([&] {
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                if (qAlpha(picture.pixel(x, y)) > 0) return true;
        return false;
    }()) << "the picture is not empty";
    EXPECT_EQ(cancel->toolTip(), "Прервать загрузку");
}

// A server answering 200 without a reason phrase (as every HTTP/2 server does) still delivers.
TEST_F(UpdateWindow, DownloadsVerifiesAndStartsASignedInstaller) {
    SigningKey key;
    const QByteArray installer = key.sign(installerBytes(200000, 7));
    HttpTestServer::Response r = body(installer);
    r.reason = "";
    server.route(kInstallerPath, r);
    tp.addOrg("ip", "Иванов", "7701234567");
    create();
    win->InstallerKey = key.publicKey;
    // With no update folder beforehand, the file found later shows that the download creates the
    // folder itself.
    ASSERT_FALSE(QDir(tp.ctx.folder.update()).exists());

    download();
    ASSERT_TRUE(ended());
    EXPECT_EQ(labelText(*win, "LabelGlobalSpeed"), "файл загружен");
    EXPECT_FALSE(win->isVisible()); // a completed download closes the window
    // The order matters: one version check, then a HEAD for the installer, then the GET with the
    // same query.
    EXPECT_EQ(server.requests, (QStringList{"GET " + QString::fromLatin1(kVersionPath),
                                            "HEAD " + query("7701234567"), "GET " + query("7701234567")}));
    // The file on disk is the whole download, including the version and signature appended to it.
    // Here, unlike in the installed program, nothing is stripped before the shell gets it.
    EXPECT_EQ(fileBytes(), installer);
    EXPECT_EQ(updateFolder(), QStringList{"Bukhton_Setup.exe"});
    EXPECT_EQ(tp.shell.opened, QStringList{installerFile()});
    EXPECT_TRUE(tp.dialogs.messages.isEmpty()) << tp.dialogs.messages.join("|").toStdString();
}

TEST_F(UpdateWindow, TamperedInstallerIsDeletedAndNotStarted) {
    SigningKey key;
    QByteArray installer = key.sign(installerBytes(50000, 3));
    // Byte 1000 lies inside the 50000 bytes of content, so the file keeps its length and its
    // signature block, and a single changed bit is all that verification has to go on.
    installer[1000] = char(installer[1000] ^ 0x10);
    server.route(kInstallerPath, body(installer));
    create(); // no organisation recorded
    win->InstallerKey = key.publicKey;

    download();
    ASSERT_TRUE(ended());
    EXPECT_EQ(server.requests.last(), "GET " + query("")); // Base64 of the bare "INN="
    EXPECT_TRUE(server.requests.last().endsWith("&params=SU5OPQ=="));
    EXPECT_TRUE(tp.shell.opened.isEmpty());
    EXPECT_FALSE(QFile::exists(installerFile()));
    ASSERT_EQ(tp.dialogs.messages.size(), 1);
    EXPECT_TRUE(tp.dialogs.messages[0].startsWith("Не удалось запустить обновление.\r\nПодлинность"))
        << tp.dialogs.messages[0].toStdString();
    // The program goes on: the window can be used again.
    EXPECT_TRUE(enabled(*win, "btnDownload"));
    EXPECT_TRUE(enabled(*win, "btnClose"));
}

TEST_F(UpdateWindow, TheShellsRefusalIsReported) {
    SigningKey key;
    server.route(kInstallerPath, body(key.sign("installer")));
    create();
    win->InstallerKey = key.publicKey;
    tp.shell.succeed = false;
    download();
    ASSERT_TRUE(ended());
    // The attempt is recorded even though the shell was told to fail, which shows that the file
    // passed verification and the refusal came afterwards. The message puts the shell's reason on
    // its second line.
    EXPECT_EQ(tp.shell.opened, QStringList{installerFile()});
    EXPECT_EQ(tp.dialogs.messages, QStringList{"Не удалось запустить обновление.\r\nrefused"});
}

TEST_F(UpdateWindow, SecondDownloadReplacesTheFirst) {
    SigningKey key;
    const QByteArray first = key.sign(installerBytes(120000, 1));
    // The second installer is deliberately shorter than the first, 30000 bytes of content against
    // 120000, so a file overwritten without being truncated would keep a tail of the old one and
    // fail the comparison.
    const QByteArray second = key.sign(installerBytes(30000, 2));
    server.route(kInstallerPath, body(first));
    create();
    win->InstallerKey = key.publicKey;
    download();
    ASSERT_TRUE(ended());
    ASSERT_EQ(fileBytes(), first);

    server.route(kInstallerPath, body(second));
    download();
    // Waiting with ended() could pass at once on the text left by the first download, so the
    // second shell call is awaited instead.
    ASSERT_TRUE(waitFor([&] { return tp.shell.opened.size() == 2; }));
    EXPECT_EQ(fileBytes(), second);
    EXPECT_EQ(updateFolder(), QStringList{"Bukhton_Setup.exe"});
}

TEST_F(UpdateWindow, CancelStopsTheTransferAndLeavesNoFile) {
    // No key is needed, because the transfer is cancelled before there is a complete file to
    // verify. The server announces 300 KB but stops after 64 KB, so both numbers in the label and
    // the progress bar, which counts bytes, can be checked exactly.
    HttpTestServer::Response r = body(installerBytes(300 * 1024, 5));
    r.holdAfter = 64 * 1024;
    server.route(kInstallerPath, r);
    create();
    download();
    ASSERT_TRUE(waitFor([&] { return labelText(*win, "LabelGlobalSpeed") == "Загружено: 64 KB из 300 KB"; }))
        << labelText(*win, "LabelGlobalSpeed").toStdString();
    EXPECT_EQ(child<QProgressBar>(*win, "ProgressBar1")->maximum(), 300 * 1024);
    EXPECT_EQ(child<QProgressBar>(*win, "ProgressBar1")->value(), 64 * 1024);
    EXPECT_FALSE(enabled(*win, "btnDownload"));
    EXPECT_FALSE(enabled(*win, "btnClose"));
    EXPECT_TRUE(enabled(*win, "btnCancelDownload"));
    EXPECT_EQ(child<QPushButton>(*win, "btnCancelDownload")->toolTip(), "Прервать загрузку");

    click(*win, "btnCancelDownload");
    ASSERT_TRUE(ended());
    EXPECT_EQ(labelText(*win, "LabelGlobalSpeed"), "загрузка прервана");
    EXPECT_FALSE(enabled(*win, "btnCancelDownload"));
    EXPECT_TRUE(enabled(*win, "btnDownload"));
    EXPECT_TRUE(enabled(*win, "btnClose"));
    EXPECT_TRUE(win->isVisible());
    // The 64 KB already received must be gone too, under whatever name they were stored.
    EXPECT_TRUE(updateFolder().isEmpty()) << updateFolder().join(",").toStdString();
    EXPECT_TRUE(tp.shell.opened.isEmpty());
    EXPECT_TRUE(tp.dialogs.messages.isEmpty());
}

TEST_F(UpdateWindow, WithoutALengthTheLabelShowsTheSpeed) {
    SigningKey key;
    HttpTestServer::Response r = body(key.sign(installerBytes(100 * 1024, 9)));
    // With no announced length the window has no total to show, so the label falls back to speed.
    // Holding the body at 40 KB keeps the transfer open long enough to see that label; the figure
    // depends on timing, so only its form is matched.
    r.sendLength = false;
    r.holdAfter = 40 * 1024;
    server.route(kInstallerPath, r);
    create();
    win->InstallerKey = key.publicKey;
    download();
    const QRegularExpression speed("^Скорость загрузки: \\d+ KB/s$");
    ASSERT_TRUE(waitFor([&] { return speed.match(labelText(*win, "LabelGlobalSpeed")).hasMatch(); }))
        << labelText(*win, "LabelGlobalSpeed").toStdString();
    // The body then ends with the connection: complete, since no length was promised.
    server.release();
    ASSERT_TRUE(ended());
    EXPECT_EQ(labelText(*win, "LabelGlobalSpeed"), "файл загружен");
    EXPECT_EQ(tp.shell.opened, QStringList{installerFile()});
}

// Closed with Esc while the transfer runs, the window still starts the installer when it completes.
TEST_F(UpdateWindow, EscDuringTheTransferStillStartsTheInstallerAtTheEnd) {
    SigningKey key;
    HttpTestServer::Response r = body(key.sign(installerBytes(100 * 1024, 4)));
    r.holdAfter = 10 * 1024;
    server.route(kInstallerPath, r);
    create();
    win->InstallerKey = key.publicKey;
    download();
    ASSERT_TRUE(waitFor([&] { return labelText(*win, "LabelGlobalSpeed").startsWith("Загружено: 10 KB"); }));
    QTest::keyClick(win.get(), Qt::Key_Escape);
    // Between Esc and the release the window is closed, the download is still running and nothing
    // has been started. All three are checked here because release() ends that state.
    EXPECT_FALSE(win->isVisible());
    EXPECT_TRUE(win->downloadRunning());
    EXPECT_TRUE(tp.shell.opened.isEmpty());
    server.release();
    ASSERT_TRUE(ended());
    EXPECT_EQ(tp.shell.opened, QStringList{installerFile()});
}

// A record card left open while the transfer runs: the program asks before it ends, and "No" keeps it
// running with the card as it was.
TEST_F(UpdateWindow, ACompletedDownloadAsksBeforeEndingOverAnOpenCard) {
    QWidget card;
    cardOpen = [&card] { return card.isVisible(); };
    SigningKey key;
    // Each round builds a new window through downloadBehind(). The card is hidden at the end of a
    // round so that the next one starts without an open card and shows it again only after Esc.
    for (const bool answer : {false, true}) {
        SCOPED_TRACE(answer);
        downloadBehind(card, key.sign(installerBytes(100 * 1024, 5)), key.publicKey, answer);
        ASSERT_EQ(tp.dialogs.questions.size(), 1);
        EXPECT_TRUE(tp.dialogs.questions[0].startsWith("Обновление загружено."))
            << tp.dialogs.questions[0].toStdString();
        EXPECT_EQ(tp.shell.opened, answer ? QStringList{installerFile()} : QStringList());
        EXPECT_TRUE(card.isVisible());
        card.hide();
    }
}

// The signature is checked the moment the download completes: a file that fails it is removed and
// reported before any question about an open card, and nothing is started whatever the user answers.
TEST_F(UpdateWindow, AnInstallerFailingItsSignatureIsRemovedBeforeTheCardQuestion) {
    QWidget card;
    cardOpen = [&card] { return card.isVisible(); };
    SigningKey key;
    QByteArray installer = key.sign(installerBytes(60 * 1024, 6));
    installer[500] = char(installer[500] ^ 0x01);
    // Runs at the moment a dialog is shown, so it proves the file is already gone when the user
    // reads the message; a check after the download could not tell the order.
    tp.dialogs.onShow = [&](const QString&) { EXPECT_FALSE(QFile::exists(installerFile())); };
    // The prepared answer should go unused in both rounds, since no question may be asked; trying
    // both shows that neither one leads to a start.
    for (const bool answer : {false, true}) {
        SCOPED_TRACE(answer);
        downloadBehind(card, installer, key.publicKey, answer);
        EXPECT_TRUE(tp.dialogs.questions.isEmpty()) << tp.dialogs.questions.join("|").toStdString();
        ASSERT_EQ(tp.dialogs.messages.size(), 1);
        EXPECT_TRUE(tp.dialogs.messages[0].startsWith("Не удалось запустить обновление.\r\nПодлинность"));
        EXPECT_TRUE(updateFolder().isEmpty()) << updateFolder().join(",").toStdString();
        EXPECT_TRUE(tp.shell.opened.isEmpty());
        card.hide();
    }
    tp.dialogs.onShow = nullptr;
}

// An installed program hands the verified package to the system and keeps running: to the desktop's
// package installer when there is one, else the user gets the command that installs it. The signed
// download is replaced by the package itself, and nothing is run.
TEST_F(UpdateWindow, AnInstalledProgramHandsTheVerifiedPackageToTheSystem) {
    QTemporaryDir root;
    ASSERT_TRUE(QDir().mkpath(root.filePath("usr/bin")));
    // The folder layout is taken from an executable in usr/bin with data under home, which makes
    // the program count as installed. It has to be in the context before create() builds a window
    // from it.
    tp.ctx.folder =
        ProgramFolder::forExecutable(root.filePath("usr/bin"), {root.filePath("home/.local/share/Bukhton"),
                                                                root.filePath("home/Documents")});
    ASSERT_TRUE(tp.ctx.folder.installed());
    // The package name contains the version the server announced, 99.0.
    const QString package = root.filePath("home/.local/share/Bukhton/update/bukhton_99.0_amd64.deb");
    QWidget card;
    cardOpen = [&card] { return card.isVisible(); };
    card.show(); // no question: the program does not end
    SigningKey key;
    const QByteArray content = installerBytes(90 * 1024, 2);
    server.route(kInstallerPath, body(key.sign(content)));
    for (const bool handler : {true, false}) {
        SCOPED_TRACE(handler);
        create();
        win->InstallerKey = key.publicKey;
        // The spy is tied to one window, and create() replaces the window in each round, so it is
        // made anew after it.
        QSignalSpy ending(win.get(), &TfUpdate::endingProgram);
        tp.dialogs.reset();
        tp.shell.opened.clear();
        tp.shell.hasHandler = handler;
        download();
        ASSERT_TRUE(ended());
        EXPECT_TRUE(tp.dialogs.questions.isEmpty());
        EXPECT_EQ(tp.shell.opened, handler ? QStringList{package} : QStringList());
        ASSERT_EQ(tp.dialogs.messages.size(), 1);
        EXPECT_TRUE(tp.dialogs.messages[0].contains(handler ? "открыто в программе установки пакетов"
                                                            : "sudo apt install '" + package + "'"))
            << tp.dialogs.messages[0].toStdString();
        QFile deb(package);
        ASSERT_TRUE(deb.open(QIODevice::ReadOnly));
        // The package equals the unsigned content: the 96 bytes added by signing have been
        // removed, so the system gets the plain package file.
        EXPECT_EQ(deb.readAll(), content);
        // Masking with the group and other read bits must leave nothing, so only the owner may
        // read the package.
        EXPECT_EQ(deb.permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
        EXPECT_EQ(QDir(root.filePath("home/.local/share/Bukhton/update")).entryList(QDir::Files),
                  QStringList{"bukhton_99.0_amd64.deb"});
        EXPECT_EQ(ending.count(), 0);
        EXPECT_TRUE(card.isVisible());
    }
}

// Each response fails in its own way: 40000 bytes arrive of 100000 announced, or the status is
// 404, 500 or 206. The last two carry the complete body, so the status alone has to stop them. One
// window serves all cases, which also shows that a failed download can be followed by another.
TEST_F(UpdateWindow, BrokenTransfersAreInterrupted) {
    const QByteArray installer = installerBytes(100000, 8);
    HttpTestServer::Response cut = body(installer);
    cut.cutAfter = 40000;
    HttpTestServer::Response missing = body("not found");
    missing.status = 404;
    missing.reason = "Not Found";
    HttpTestServer::Response failing = body(installer);
    failing.status = 500;
    failing.reason = "Internal Server Error";
    HttpTestServer::Response partial = body(installer);
    partial.status = 206;
    partial.reason = "Partial Content";
    const struct {
        const char* name;
        HttpTestServer::Response r;
    } cases[] = {{"body cut short of its length", cut}, {"404", missing}, {"500", failing}, {"206", partial}};
    create();
    for (const auto& c : cases) {
        server.route(kInstallerPath, c.r);
        // Every case ends with the same label text, so without clearing it ended() could succeed
        // on the previous case's result.
        child<QLabel>(*win, "LabelGlobalSpeed")->clear();
        download();
        ASSERT_TRUE(ended()) << c.name;
        EXPECT_EQ(labelText(*win, "LabelGlobalSpeed"), "загрузка прервана") << c.name;
        EXPECT_FALSE(QFile::exists(installerFile())) << c.name;
        EXPECT_TRUE(updateFolder().isEmpty()) << c.name;
    }
    EXPECT_TRUE(tp.shell.opened.isEmpty());
    EXPECT_TRUE(tp.dialogs.messages.isEmpty());
}

TEST_F(UpdateWindow, UnreachableServerAtDownloadIsReported) {
    auto gone = std::make_unique<HttpTestServer>();
    gone->route(kVersionPath, body(kNewer.toUtf8()));
    tp.ctx.updateBaseUrl = gone->baseUrl();
    tp.ctx.updateTimeoutMs = 5000;
    TfUpdate window(tp.ctx, nullptr);
    ASSERT_TRUE(waitFor([&] { return window.checkEnded(); }));
    ASSERT_TRUE(window.needUpdate());
    gone.reset(); // the server went away between the start-up check and the click
    window.show();
    click(window, "btnDownload");
    // There is no wait between the click and this check, so the window has to find out that the
    // server is gone, and report it, before the click handler returns.
    ASSERT_EQ(tp.dialogs.messages.size(), 1);
    EXPECT_FALSE(tp.dialogs.messages[0].isEmpty());
    EXPECT_TRUE(enabled(window, "btnDownload"));
    EXPECT_FALSE(enabled(window, "btnCancelDownload"));
    EXPECT_TRUE(enabled(window, "btnClose"));
    EXPECT_FALSE(window.downloadRunning());
}

// The installer's size and the server's silence are bounded: an announced length over the limit is
// refused before the transfer, a body that grows past it or stops coming is cut off; the user is told
// why and no file is left.
TEST_F(UpdateWindow, AnInstallerTooLargeOrAServerGoneSilentStopsTheDownload) {
    struct Case {
        const char* what;
        bool sendLength;
        qint64 holdAfter;
        bool requested; // the GET was made
        QString message;
    };
    // The limit is 100 KB. A 300 KB body is refused after the HEAD when its length is announced,
    // so the last request is not a GET; without a length the GET is made and the body is stopped
    // on the way. The third body, 50 KB, is within the limit but stops at 20 KB, so only the 1000
    // ms silence limit can end it.
    const std::vector<Case> cases = {
        {"a length announced over the limit", true, 0, false,
         "Файл обновления больше 100 КБ, загрузка остановлена."},
        {"no length, a body over the limit", false, 0, true,
         "Файл обновления больше 100 КБ, загрузка остановлена."},
        {"the body stops coming", true, 20 * 1024, true,
         "Сервер обновлений ничего не присылал 1 с, загрузка отменена."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tp.dialogs.reset();
        server.requests.clear();
        HttpTestServer::Response r = body(installerBytes(c.holdAfter ? 50 * 1024 : 300 * 1024, 8));
        r.sendLength = c.sendLength;
        r.holdAfter = c.holdAfter;
        server.route(kInstallerPath, r);
        // Both limits are set before create(), so that the window is built with them.
        tp.ctx.installerMaxBytes = 100 * 1024;
        tp.ctx.downloadStallMs = 1000;
        create();
        download();
        ASSERT_TRUE(waitFor([&] { return !tp.dialogs.messages.isEmpty(); }));
        EXPECT_EQ(tp.dialogs.messages, QStringList{c.message});
        EXPECT_EQ(server.requests.last().startsWith("GET " + QString::fromLatin1(kInstallerPath)),
                  c.requested)
            << server.requests.join(" | ").toStdString();
        EXPECT_FALSE(win->downloadRunning());
        EXPECT_TRUE(enabled(*win, "btnDownload"));
        EXPECT_TRUE(enabled(*win, "btnClose"));
        EXPECT_TRUE(updateFolder().isEmpty()) << updateFolder().join(",").toStdString();
        EXPECT_TRUE(tp.shell.opened.isEmpty());
        // Empties the server's list of held connections before the next round; where nothing was
        // held, this does nothing.
        server.release();
        // create() would build the new window before destroying the old one, so the old one is
        // removed here, before the next round resets the recorders.
        win.reset();
    }
}
