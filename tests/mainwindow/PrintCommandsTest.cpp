#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QToolButton>

#include "MainWindowFixture.h"

// The print menu and the views' print buttons produce their workbooks from the real templates,
// hand them to the shell and say where they are, offering to open the folder.
TEST_F(MainWindowTest, PrintMenuAndPrintButtonsProduceTheirWorkbooks) {
    startWithBook();
    QDir().mkpath(dir.filePath("templates"));
    for (const char* name : {"kudir2024usn.bhtmp", "kudir2024esn.bhtmp", "kudir2024psn.bhtmp"})
        ASSERT_TRUE(
            QFile::copy(QStringLiteral(BUKHTON_TEMPLATES_DIR "/") + name, dir.filePath("templates/") + name));
    addKniga(1, "+", "2024-01-10", "1500", "Альфа");
    addKniga(2, "-", "2024-04-10", "200.5", "Бета");
    start();
    dialogs.reset();
    const QString kudir = dir.filePath("files/kudir.xlsx");
    const QString docs = dir.filePath("files/docs.xlsx");
    for (const char* name : {"acPrintBookDohod", "acPrintBookRashod", "acPrintBookESN", "acPrintBookPSN"}) {
        QFile::remove(kudir);
        shell.opened.clear();
        dialogs.offers.clear();
        auto* action = main->findChild<QAction*>(name);
        ASSERT_NE(action, nullptr) << name;
        action->trigger();
        EXPECT_EQ(dialogs.messages, QStringList()) << name;
        EXPECT_GT(QFileInfo(kudir).size(), 0) << name;
        EXPECT_EQ(shell.opened, QStringList{kudir}) << name;
        EXPECT_EQ(dialogs.offers, QStringList{"Файл сохранён:\r\n" + kudir + "|Открыть папку"}) << name;
    }
    command("acDohod");
    command("acAktiv");
    command("acTorgSbor");
    // The printout shows what the page shows: quarter captions, amounts as numbers, the totals line.
    const QStringList printed[] = {
        {"B2=Список документов", "B3=Доходы и расходы", "B4=за период 10.01.2024 - 10.04.2024",
         "B6=1 квартал", "B7=10.01.2024", "C7=Альфа", "F7=1500", "B8=2 квартал", "B9=10.04.2024", "C9=Бета",
         "G9=200.5", "D11=Итоги:", "F11=1500", "G11=200.5"},
        {"B3=Основные средства и нематериальные активы", "E7=Итоги:", "F7=0", "G7=0", "I7=0"},
        {"B3=Торговые сборы", "C7=Итоги:", "E7=0"}};
    int i = 0;
    for (RegisterView* view : {registerView("Dohod"), registerView("Aktiv"), registerView("Torg")}) {
        QFile::remove(docs);
        shell.opened.clear();
        dialogs.offers.clear();
        part<QToolButton>(view, "btPrint")->click();
        EXPECT_EQ(dialogs.messages, QStringList());
        EXPECT_GT(QFileInfo(docs).size(), 0);
        EXPECT_EQ(shell.opened, QStringList{docs});
        EXPECT_EQ(dialogs.offers, QStringList{"Файл сохранён:\r\n" + docs + "|Открыть папку"});
        QStringList cells;
        for (const QString& c : workbookCells(docs))
            cells << c.section('!', 1);
        for (const QString& expected : printed[i])
            EXPECT_TRUE(cells.contains(expected))
                << expected.toStdString() << " in " << cells.join(' ').toStdString();
        ++i;
    }
}

// Where no program opens a workbook the print still says where it is, and the folder opens on
// request through the same shell.
TEST_F(MainWindowTest, APrintNoProgramOpensSaysWhereTheFileIsAndOpensItsFolder) {
    startWithBook();
    addKniga(1, "+", "2024-01-10", "1500", "Альфа");
    start();
    command("acDohod");
    dialogs.reset();
    shell.succeed = false;
    dialogs.takeOffer = true;
    part<QToolButton>(registerView("Dohod"), "btPrint")->click();
    const QString docs = dir.filePath("files/docs.xlsx");
    ASSERT_EQ(dialogs.offers.size(), 1);
    EXPECT_TRUE(dialogs.offers[0].startsWith("Файл сохранён:\r\n" + docs + "\r\n\r\nОткрыть его не удалось."))
        << dialogs.offers[0].toStdString();
    EXPECT_EQ(shell.opened, (QStringList{docs, QFileInfo(docs).absolutePath()}));
}
