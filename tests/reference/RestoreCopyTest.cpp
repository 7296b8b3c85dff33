/*
 * Drives the book list by real mouse clicks through restoring a dated backup, then compares the
 * database, the income register, the main window's label and the backup folder with what they held
 * before. The first test makes two copies, changes the data after them, and goes through cancel,
 * No and Yes in that order, so the refusals are checked while the changed data is still in place.
 * The second covers the list when there are no copies, and the client list, which doesn't show the
 * command.
 */
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include "BackupChoice.h"
#include "DataM.h"
#include "DbSafety.h"
#include "RegisterView.h"
#include "SpravFixture.h"
#include "StringGridModel.h"
#include "TfMain.h"
#include "TfSprav.h"

namespace {

// Reads the model rather than the painted cells, so rows scrolled out of view count too; a grid
// without rows gives an empty list.
QStringList column(QTableView* grid, int col) {
    QStringList out;
    for (int r = 0; r < grid->model()->rowCount(); ++r)
        out << grid->model()->index(r, col).data().toString();
    return out;
}

} // namespace

// The book choice restores a copy chosen by its date: the data of that moment comes back in the
// file and in every window, and the data it replaced stays at hand as the newest copy.
TEST_F(SpravTest, ACopyChosenInTheBookChoiceReplacesTheDataAndTheWindowsShowIt) {
    const int book = addBook(2024, true, "Книга 2024");
    exec(QStringLiteral("INSERT INTO KNIGA(YEAR_ID, KV, TYPE, DATE, SUMM, OSNOV) "
                        "VALUES(%1, 1, '+', '2024-01-10', 100, 'первая')")
             .arg(book));
    // The choice lists the newest copy first, so 2 May is row 0 and 1 May, the one restored below,
    // is row 1.
    dm().makeBackup(program->ctx.folder.db(), QDateTime(QDate(2024, 5, 1), QTime(9, 30)));
    dm().makeBackup(program->ctx.folder.db(), QDateTime(QDate(2024, 5, 2), QTime(9, 30)));
    // What follows the copies is what the restore takes back.
    exec(QStringLiteral("UPDATE S_YEAR SET NAME='Переименована'"));
    // Without a WHERE this rewrites every row, so it must run before the insert below: afterwards
    // "первая" exists only in the copies and "лишняя" only in the live data.
    exec(QStringLiteral("UPDATE KNIGA SET OSNOV='после копии'"));
    exec(QStringLiteral("INSERT INTO KNIGA(YEAR_ID, KV, TYPE, DATE, SUMM, OSNOV) "
                        "VALUES(%1, 2, '+', '2024-04-10', 5, 'лишняя')")
             .arg(book));
    command("acDohod");
    program->fMain->setActiveBookLabel();
    const int osnov = 8;
    // Proves the register shows the extra row beforehand; otherwise its absence after the restore
    // would mean nothing.
    ASSERT_EQ(column(part<QTableView>(registerView("Dohod"), "gr"), osnov).count(QStringLiteral("лишняя")),
              1);

    // The handler is set before the click because the choice is modal and must be answered while
    // it is up. It is recognised by its type, since the list creates it and the test has no
    // pointer to it.
    auto chooseIn = [&](TfSprav& s, int row, bool restore) {
        ProgramTest::whenModal([](QWidget* w) { return qobject_cast<BackupChoice*>(w) != nullptr; },
                               [row, restore] {
                                   auto* c = qobject_cast<BackupChoice*>(QApplication::activeModalWidget());
                                   ASSERT_EQ(c->lbCopies->item(1)->text(),
                                             QStringLiteral("01.05.2024 09:30:00  (проверена)"));
                                   c->lbCopies->setCurrentRow(row);
                                   QTest::mouseClick(restore ? c->btRestore : c->btCancel, Qt::LeftButton);
                               });
        QTest::mouseClick(child<QToolButton>(&s, "btRestoreCopy"), Qt::LeftButton);
    };

    withList(TSpravType::stBook, nullptr, [&](TfSprav& s) {
        ASSERT_TRUE(child<QToolButton>(&s, "btRestoreCopy")->isVisible());
        // Its words beside the picture, not a bare 16-pixel icon.
        EXPECT_EQ(child<QToolButton>(&s, "btRestoreCopy")->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
        EXPECT_EQ(child<QToolButton>(&s, "btRestoreCopy")->text(), "Восстановить из копии");
        // Cancelled in the list, or No to the question: nothing changes and no copy is made.
        chooseIn(s, 1, false);
        dialogs.answers = {false};
        chooseIn(s, 1, true);
        // One question after two visits: the cancelled one asked nothing.
        ASSERT_EQ(dialogs.questions.size(), 1);
        EXPECT_TRUE(dialogs.questions[0].startsWith(
            QStringLiteral("Восстановить базу данных из копии от 01.05.2024 09:30:00?")))
            << dialogs.questions[0].toStdString();
        EXPECT_EQ(count("KNIGA"), 2);
        EXPECT_EQ(backups::list(program->ctx.folder.db()).size(), 2);

        dialogs.reset();
        dialogs.answers = {true};
        // The register behind the message shows the restored rows already.
        QStringList shownAtMessage;
        dialogs.onShow = [&](const QString& text) {
            if (text.startsWith(QStringLiteral("База данных восстановлена")))
                shownAtMessage = column(part<QTableView>(registerView("Dohod"), "gr"), osnov);
        };
        chooseIn(s, 1, true);
        // The handler writes to a local of this lambda by reference, so it must not outlive it.
        dialogs.onShow = {};
        EXPECT_EQ(shownAtMessage.count(QStringLiteral("первая")), 1);
        EXPECT_EQ(shownAtMessage.count(QStringLiteral("лишняя")), 0);
        EXPECT_EQ(
            dialogs.messages,
            QStringList({QStringLiteral("База данных восстановлена из копии от 01.05.2024 09:30:00.")}));
        EXPECT_EQ(names(), QStringList({QStringLiteral("Книга 2024")}));
    });
    // Two rows would come back joined by a comma, so this one value proves both the row count and
    // the text.
    EXPECT_EQ(scalar(QStringLiteral("SELECT group_concat(OSNOV) FROM KNIGA")), QStringLiteral("первая"));
    EXPECT_EQ(child<QLabel>(program->fMain.get(), "lblActiveBook")->text(), QStringLiteral("Книга 2024"));
    EXPECT_EQ(column(part<QTableView>(registerView("Dohod"), "gr"), osnov).count(QStringLiteral("первая")),
              1);
    EXPECT_EQ(column(part<QTableView>(registerView("Dohod"), "gr"), osnov).count(QStringLiteral("лишняя")),
              0);

    // The data replaced is the newest copy now.
    const QStringList copies = backups::list(program->ctx.folder.db());
    // Two copies made above plus the one the restore made of the data it replaced.
    ASSERT_EQ(copies.size(), 3);
    // A separate connection, so the query reads the copy's file and not the program's restored
    // database.
    Database replaced;
    replaced.open(copies.first());
    Query q(replaced);
    q.setSql(QStringLiteral("SELECT count(*) FROM KNIGA WHERE OSNOV='лишняя'"));
    q.open();
    EXPECT_EQ(q.field(0).asInteger(), 1);
}

TEST_F(SpravTest, OnlyTheBookChoiceOffersTheCopiesAndSaysWhenThereAreNone) {
    addBook(2024, true, "Книга 2024");
    withList(TSpravType::stClient, nullptr,
             [&](TfSprav& s) { EXPECT_FALSE(child<QToolButton>(&s, "btRestoreCopy")->isVisible()); });
    withList(TSpravType::stBook, nullptr, [&](TfSprav& s) {
        // The command takes no room from the filter box, whose hint stays whole.
        QLineEdit* f = child<QLineEdit>(&s, "filterSprav");
        // The frame takes room on both sides: with a frame of 2, a box 200 wide must fit the hint
        // in 192.
        const int frame = f->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, f);
        EXPECT_GE(f->width() - 2 * frame - 4, f->fontMetrics().horizontalAdvance(f->placeholderText()));
        // No handler is set for a choice window here: without copies the click leads straight to
        // the message.
        QTest::mouseClick(child<QToolButton>(&s, "btRestoreCopy"), Qt::LeftButton);
        EXPECT_EQ(dialogs.messages, QStringList({QStringLiteral("Резервных копий нет.")}));
    });
}
