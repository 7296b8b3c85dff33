/*
 * Drives the about window as a user would and checks its texts, its links, its closing and its way
 * into the update window. Most tests share a fixture with no update server; the last runs a local
 * HTTP server to see what is requested. showModal blocks until the window closes, so the modal
 * tests set up timers first, and these click and look around from inside the nested event loops.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDate>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "Functions.h"
#include "HttpTestServer.h"
#include "TestSupport.h"
#include "TfAbout.h"
#include "TfUpdate.h"
#include "UpdateTestSupport.h"

namespace {

// The about window with the update window beside it, as the program makes them; no update server.
struct AboutFixture {
    // Declaration order matters: members are destroyed in reverse, so the about window goes before
    // the update window it points to, and both go before the program whose context and data module
    // they were given.
    TestProgram tp;
    std::unique_ptr<TfUpdate> update;
    std::unique_ptr<TfAbout> about;
    AboutFixture() {
        tp.ctx.updateTimeoutMs = 1000;
        update = std::make_unique<TfUpdate>(tp.ctx, nullptr);
        update->link(tp.dm.get(), [] { return false; });
        about = std::make_unique<TfAbout>(tp.ctx, nullptr);
        about->setUpdateWindow(update.get());
    }
    // The name must be that of an existing label: findChild returns null for an unknown one, and
    // the result is used unchecked.
    QString text(const char* name) { return about->findChild<QLabel*>(name)->text(); }
};

} // namespace

TEST(About, ShowsNameVersionAndRights) {
    AboutFixture f;
    EXPECT_EQ(f.about->windowTitle(), "О программе \"Бухтон\"");
    EXPECT_EQ(f.text("Label1"), "Бухтон");
    EXPECT_EQ(f.about->findChild<QLabel*>("Label1")->font().pointSize(), 36);
    EXPECT_FALSE(f.about->findChild<QLabel*>("Image1")->pixmap().isNull());
    EXPECT_EQ(f.text("lblVersion"), "версия: " + getAppVersion());
    // The same version as the update window's line.
    EXPECT_EQ(f.update->findChild<QLabel*>("lblVersion")->text(), "Текущая версия: " + getAppVersion());
    EXPECT_EQ(f.text("Label2"),
              QString("© 2020-%1 Бухтон. Все права защищены.").arg(QDate::currentDate().year()));
    EXPECT_EQ(f.text("Label4"), "Адрес для вопросов и предложений:");
    EXPECT_TRUE(f.text("Text1").startsWith("Программа для индивидуальных предпринимателей"));
}

TEST(About, LinksGoToTheShell) {
    AboutFixture f;
    f.about->show();
    // The order of the clicks is the order of the addresses expected below.
    for (const char* name : {"Label5", "Label6", "Label7", "Label8"})
        QTest::mouseClick(f.about->findChild<QLabel*>(name), Qt::LeftButton);
    EXPECT_EQ(f.tp.shell.opened, (QStringList{"mailto:support@bukhton.ru", "https://bukhton.ru",
                                              "https://bukhton.ru/guide", "https://icons8.com"}));
    EXPECT_EQ(f.text("Label8"), "иконки от icons8");
    EXPECT_EQ(f.text("Label7"), "Руководство пользователя");
}

TEST(About, UpdateButtonShowsTheUpdateWindowThenCloses) {
    AboutFixture f;
    QStringList seen;
    bool aboutOpenMeanwhile = false;
    // Queued before showModal, this runs once the modal loop is turning, when the about window is
    // the active modal one.
    QTimer::singleShot(0, [&] {
        QTest::mouseClick(QApplication::activeModalWidget()->findChild<QPushButton*>("btnCheckVersion"),
                          Qt::LeftButton);
    });
    // Polls every 10 ms, because the click above does not return while the update window is open.
    // Closing that window from here lets the click, and then showModal, finish.
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        // Ticks that come while the about window is still on top are ignored.
        if (modal != f.update.get()) return;
        seen << modal->windowTitle();
        aboutOpenMeanwhile = f.about->isVisible();
        f.update->findChild<QPushButton*>("btnClose")->click();
    });
    watcher.start(10);
    f.about->showModal(); // returns once the about window is closed
    // One title means the update window was caught open once and closed on that same tick.
    EXPECT_EQ(seen, QStringList{"Проверка обновления"});
    EXPECT_TRUE(aboutOpenMeanwhile);
    EXPECT_FALSE(f.about->isVisible());
    EXPECT_FALSE(f.update->isVisible());
}

TEST(About, EscAndCloseButtonClose) {
    AboutFixture f;
    f.about->show();
    QTest::keyClick(f.about.get(), Qt::Key_Escape);
    EXPECT_FALSE(f.about->isVisible());
    f.about->show();
    f.about->findChild<QPushButton*>("btnClose")->click();
    EXPECT_FALSE(f.about->isVisible());
}

// "Проверить обновление" asks the server again: a check that failed at start-up gets its answer now.
TEST(About, UpdateButtonAsksTheServerAgain) {
    HttpTestServer server;
    HttpTestServer::Response down;
    down.status = 503;
    down.reason = "Service Unavailable";
    server.route("/jdownloads/soft-update/Bukhton_last-ver.txt", down);
    TestProgram tp;
    tp.ctx.updateBaseUrl = server.baseUrl();
    tp.ctx.updateTimeoutMs = 5000;
    TfUpdate update(tp.ctx, nullptr);
    update.link(tp.dm.get(), [] { return false; });
    TfAbout about(tp.ctx, nullptr);
    about.setUpdateWindow(&update);
    // The first check, made without a click, must end before the route changes; otherwise it could
    // receive the newer version and the failure label would not show.
    ASSERT_TRUE(waitFor([&] { return update.checkEnded(); }));
    // isHidden tells whether the label itself was hidden, so it works although the update window
    // has not been shown yet; isVisible would be false in either case.
    ASSERT_FALSE(update.findChild<QLabel*>("lblCheckFailed")->isHidden());

    HttpTestServer::Response newer;
    newer.body = "99.0";
    server.route("/jdownloads/soft-update/Bukhton_last-ver.txt", newer);
    bool newerShown = false;
    // Limits the test to one click. Several ticks may find the about window on top, and a further
    // click could ask the server again and spoil the count of requests.
    bool clicked = false;
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == &about && !clicked) {
            // Clicked from a slot of its own: this timer keeps watching inside the nested window.
            clicked = true;
            QTimer::singleShot(0, &about, [&] {
                QTest::mouseClick(about.findChild<QPushButton*>("btnCheckVersion"), Qt::LeftButton);
            });
        } else if (modal == &update && update.checkEnded()) {
            // Read before the window is closed, and only after checkEnded, so that the labels show
            // an answer and not a check in progress.
            newerShown = !update.findChild<QLabel*>("lblNewYes")->isHidden() &&
                         update.findChild<QLabel*>("lblLastVer")->text().endsWith("99.0");
            update.findChild<QPushButton*>("btnClose")->click();
        }
    });
    watcher.start(10);
    about.showModal();
    // One request from the failed first check and one from the button: opening the window must not
    // reuse the earlier failure.
    EXPECT_EQ(server.requests.size(), 2) << server.requests.join(" | ").toStdString();
    EXPECT_TRUE(newerShown);
    // The newer version stays known after both windows are closed.
    EXPECT_TRUE(update.needUpdate());
}
