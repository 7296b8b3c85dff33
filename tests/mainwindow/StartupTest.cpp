/*
 * Starts the main window over a data folder in different states (empty, holding a book, blocked by
 * a folder in place of the database file, lacking indexes) and checks the messages, windows, title
 * and pages that follow. Later tests go on from a started window to menu commands, page switching
 * and column widths. What a test needs in the folder, and the handling of modal windows that open
 * during start-up, must be in place before start(). The fixture's program, main window and
 * recorded dialogs are shared by the steps of a test, so some tests clear the recorded messages
 * before the next step.
 */
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QTableView>
#include <QToolButton>
#include <QWindow>

#include "MainWindowFixture.h"
#include "NalogView.h"
#include "TfAbout.h"
#include "TfOptions.h"
#include "TfOrg.h"
#include "TfSprav.h"

namespace {

// Turns a menu into comparable text: a separator becomes "-", and a disabled item keeps its
// caption with a mark, such as "Настройки (disabled)". Visibility is tested first, so a hidden
// item gets one mark and not two.
QStringList captions(const QList<QAction*>& actions) {
    QStringList out;
    for (QAction* a : actions) {
        QString c = a->isSeparator() ? QStringLiteral("-") : a->text();
        // A hidden action also reports itself disabled.
        if (!a->isVisible())
            c += QStringLiteral(" (hidden)");
        else if (!a->isEnabled())
            c += QStringLiteral(" (disabled)");
        out << c;
    }
    return out;
}

// Asks isHidden() rather than isVisible(), so the answer depends on the page's own state and not
// on whether the window around it is on the screen.
bool anyViewVisible(TfMain* m) {
    for (const char* v : {"DohodLayout", "VznosLayout", "AktivLayout", "TorgLayout"})
        if (!child<QWidget>(m, v)->isHidden()) return true;
    return false;
}

} // namespace

TEST_F(MainWindowTest, FirstStartInAnEmptyFolderAsksForTheBookThenTheOrganisation) {
    // Must exist before start(): the start-up opens modal windows, which would otherwise wait for
    // a user. It also records them in the order they were closed.
    ModalCloser closer;
    start();

    const QString root = dir.path() + QLatin1Char('/');
    // The folders and the database file are created by the start-up itself; nothing was prepared
    // here.
    EXPECT_TRUE(QDir(root + "db").exists());
    EXPECT_TRUE(QDir(root + "files").exists());
    EXPECT_TRUE(QFile::exists(root + "db/bukhton.db"));
    EXPECT_EQ(
        dialogs.messages,
        (QStringList{"Отсутствует активная книга доходов.\r\nСоздайте активную книгу в справочнике \"Выбор "
                     "книги\".",
                     "Отсутствует запись об организации.\r\nСоздайте ее в справочнике \"Организация\"."}));
    ASSERT_EQ(closer.closed.size(), 2);
    // The windows follow the order of the messages: first the reference list in its book mode,
    // then the organisation.
    EXPECT_EQ(closer.closed[0], program->fSprav.get());
    EXPECT_EQ(program->fSprav->spravType(), TSpravType::stBook);
    EXPECT_EQ(closer.closed[1], program->fOrg.get());
    // With no organisation the title ends right after the separator.
    EXPECT_EQ(main->windowTitle(), "Бухтон | ");
    // The question marks stand for an open database without an active book, and the year id is
    // then 0. With no connection the label is empty instead.
    EXPECT_EQ(child<QLabel>(main, "lblActiveBook")->text(), "???");
    EXPECT_EQ(main->idYEAR(), 0);
    EXPECT_FALSE(anyViewVisible(main));
}

TEST_F(MainWindowTest, FirstStartAsksOverTheShownWindowAndTakesTheNewOrganisationsName) {
    // Each question comes when the main window is on the screen already.
    QList<bool> windowShown;
    // Runs at each message. The window handle is null until the native window exists, so it is
    // tested before it is used.
    dialogs.onShow = [&](const QString&) {
        windowShown << (main->windowHandle() && main->windowHandle()->isVisible());
    };
    // Both windows open inside start(), so their handlers are registered beforehand; the book list
    // needs no input.
    ProgramTest::whenModal(
        program->fSprav.get(), [] {}, true);
    auto* org = program->fOrg.get();
    ProgramTest::whenModal(
        org,
        [&] {
            // The first organisation type is the one that puts "ИП" before the name in the title
            // checked below.
            child<QComboBox>(org, "OrgTypeBox")->setCurrentIndex(0);
            child<QPlainTextEdit>(org, "fName")->setPlainText(QStringLiteral("Лютиков Пётр"));
            click(child<QPushButton>(org, "btnSave"));
        },
        true);
    start();
    // The callback writes to a local list, so it is removed before later messages can reach it.
    dialogs.onShow = nullptr;
    // Two entries, one for the missing book and one for the missing organisation, both with the
    // window already on the screen.
    EXPECT_EQ(windowShown, (QList<bool>{true, true}));
    EXPECT_EQ(main->windowTitle(), "Бухтон | ИП Лютиков Пётр");

    // A later change of the name shows at once too.
    ProgramTest::whenModal(
        org,
        [&] {
            // Only the name changes this time; the type saved earlier still gives the "ИП" in the
            // title.
            child<QPlainTextEdit>(org, "fName")->setPlainText(QStringLiteral("Лютиков Павел"));
            click(child<QPushButton>(org, "btnSave"));
        },
        true);
    command("acOrgOpen");
    EXPECT_EQ(main->windowTitle(), "Бухтон | ИП Лютиков Павел");
}

TEST_F(MainWindowTest, StartWithABookAndAnOrganisationShowsThemAndNoView) {
    // The book and its entry are written before start(), so that the start-up finds an active book
    // and has nothing to ask.
    startWithBook();
    addKniga(1, "+", "2024-01-10", "100", "Альфа");
    start();

    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join('\n').toStdString();
    EXPECT_EQ(main->windowTitle(), "Бухтон | ИП Иванов Иван Иванович");
    EXPECT_EQ(child<QLabel>(main, "lblActiveBook")->text(), "КУДИР 2024");
    EXPECT_EQ(main->findChild<QLabel*>("Label1")->text(), "   Активная книга: ");
    // The window takes over the id of the prepared book, not just its caption.
    EXPECT_EQ(main->idYEAR(), book);
    EXPECT_FALSE(anyViewVisible(main));
    EXPECT_FALSE(main->registerShown("Dohod"));
    // "Все" is chosen at start-up, but the hidden income register is not read until it is shown.
    EXPECT_EQ(child<QComboBox>(registerView("Dohod"), "filterDR")->currentText(), "Все");
    EXPECT_EQ(registerView("Dohod")->gridModel->rowCount(), 0);
    command("acDohod");
    // One record gives two rows, as its quarter heading counts too.
    EXPECT_EQ(rows(*registerView("Dohod")->gridModel).size(), 2);

    // The settings item stays on the bar but cannot be chosen, hence its mark; the others must
    // carry none.
    EXPECT_EQ(captions(main->menuBar()->actions()),
              (QStringList{"Доходы и расходы", "Страховые взносы", "Средства и активы", "Торговые сборы",
                           "Налог", "Печать", "Справочники", "Настройки (disabled)", "О программе"}));
    EXPECT_EQ(captions(main->findChild<QMenu*>("miPrint")->actions()),
              (QStringList{"Книга УСН Доходы", "Книга УСН Доходы - расходы", "Книга УСН ЕСХН",
                           "Книга УСН Патент", "-", "Расчет налога УСН"}));
    EXPECT_EQ(captions(main->findChild<QMenu*>("miSprav")->actions()),
              (QStringList{"Клиенты", "Операции", "Основания", "-", "Организация", "-", "Выбор книги"}));

    // The hints written on the income toolbar reappear on the other two.
    for (RegisterView* v : {registerView("Aktiv"), registerView("Torg"), registerView("Vznos")}) {
        EXPECT_EQ(part<QToolButton>(v, "btNew")->toolTip(), "Создать запись");
        EXPECT_EQ(part<QToolButton>(v, "btEdit")->toolTip(), "Редактировать запись");
        EXPECT_EQ(part<QToolButton>(v, "btDel")->toolTip(), "Удалить запись");
        EXPECT_EQ(part<QToolButton>(v, "btCopy")->toolTip(), "Скопировать запись и создать новую");
        EXPECT_EQ(part<QToolButton>(v, "btPrint")->toolTip(), "Печать таблицы");
        EXPECT_TRUE(part<QToolButton>(v, "btFilter")->isHidden());
        // The calculation button shows on the Vznos toolbar alone, so the expected value is true
        // for the other two views.
        EXPECT_EQ(part<QToolButton>(v, "btCalc")->isHidden(), v != registerView("Vznos"));
    }
    EXPECT_EQ(part<QToolButton>(registerView("Dohod"), "btImport")->toolTip(), "Импорт банковской выписки");
    EXPECT_EQ(part<QLineEdit>(registerView("Dohod"), "filter")->placeholderText(), "фильтр таблицы");
    EXPECT_EQ(part<QToolButton>(registerView("Dohod"), "btClearFilter")->text(), "╳");
    EXPECT_EQ(part<QToolButton>(registerView("Dohod"), "btClearFilter")->toolTip(), "Очистить фильтр");
    // The income page was shown by the command above, so its toolbar and totals line are laid out
    // by now.
    EXPECT_EQ(part<QWidget>(registerView("Dohod"), "ToolBar")->height(), 40);
    EXPECT_EQ(part<QTableView>(registerView("Dohod"), "gr", "Itog")->height(), 26);
}

TEST_F(MainWindowTest, ADatabaseThatCannotBeOpenedLeavesTheProgramUpWithTheConnectionClosed) {
    // A folder where the database file should be: neither created nor opened.
    ASSERT_TRUE(QDir().mkpath(dir.path() + "/db/bukhton.db"));
    // The program goes on to its modal windows even without a database, so they have to be closed
    // here as well.
    ModalCloser closer;
    start();
    // Stops the test when there is no message, since first() on an empty list is not allowed.
    ASSERT_FALSE(dialogs.messages.isEmpty());
    // Only the first message is compared. The path is expected with the platform's own separators,
    // as a user would see it.
    EXPECT_EQ(
        dialogs.messages.first(),
        QStringLiteral("База данных не доступна: на месте файла %1 находится папка.\r\nПереименуйте или "
                       "перенесите эту папку и запустите программу снова: программа создаст новую базу.")
            .arg(QDir::toNativeSeparators(dir.path() + "/db/bukhton.db")));
    ASSERT_FALSE(closer.closed.isEmpty());
    // The failed connection does not cut the start-up short: the reference list still opens first.
    EXPECT_EQ(closer.closed.first(), program->fSprav.get());
    EXPECT_FALSE(program->DM->connected());
    EXPECT_EQ(child<QLabel>(main, "lblActiveBook")->text(), "");
    EXPECT_EQ(main->windowTitle(), "Бухтон | ");

    // Clears the start-up messages so that only the answer to the next command is compared.
    dialogs.reset();
    command("acDohod");
    EXPECT_EQ(dialogs.messages, QStringList{"База данных не доступна"});
}

TEST_F(MainWindowTest, MenuCommandsOpenTheirWindows) {
    startWithBook();
    start();
    // The reference list is one window with four modes, so the window alone does not tell whether
    // the right list was opened; the mode is compared too.
    struct Case {
        const char* action;
        QWidget* window;
        int mode; // the reference list's mode, -1 when another window opens
    };
    const Case cases[] = {
        {"acClientsOpen", program->fSprav.get(), int(TSpravType::stClient)},
        {"acOperOpen", program->fSprav.get(), int(TSpravType::stOper)},
        {"acOsnovOpen", program->fSprav.get(), int(TSpravType::stOsnov)},
        {"acBookOpen", program->fSprav.get(), int(TSpravType::stBook)},
        {"acOrgOpen", program->fOrg.get(), -1},
        {"acAbout", program->fAbout.get(), -1},
    };
    for (const Case& c : cases) {
        // A fresh closer for each command keeps the count at exactly one window.
        ModalCloser closer;
        QAction* a = main->findChild<QAction*>(c.action);
        ASSERT_TRUE(a) << c.action;
        a->trigger();
        ASSERT_EQ(closer.closed.size(), 1) << c.action;
        EXPECT_EQ(closer.closed[0], c.window) << c.action;
        if (c.mode >= 0) {
            EXPECT_EQ(int(program->fSprav->spravType()), c.mode) << c.action;
        }
    }
    // The settings item cannot be chosen; the command itself still opens the window.
    ModalCloser closer;
    // A disabled action ignores trigger(), so no window may have been closed.
    main->findChild<QAction*>("acOptions")->trigger();
    EXPECT_TRUE(closer.closed.isEmpty());
    // Opens the same window without the action. The closer is still empty, so the count of 1 is
    // this window alone.
    program->fOptions->showModal();
    ASSERT_EQ(closer.closed.size(), 1);
    EXPECT_EQ(closer.closed[0], program->fOptions.get());
}

TEST_F(MainWindowTest, AtMostOneViewIsVisibleAndClosingReleasesTheDatabase) {
    startWithBook();
    start();
    // Pairs a menu command with the page it must bring up.
    struct Case {
        const char* action;
        QWidget* page;
    };
    // Income comes first and last, so the list also covers the return to a page that was left.
    const Case cases[] = {{"acDohod", registerView("Dohod")},
                          {"acAktiv", registerView("Aktiv")},
                          {"acTorgSbor", registerView("Torg")},
                          {"acVznos", registerView("Vznos")},
                          {"acNalog", child<NalogView>(main, "NalogLayout")},
                          {"acDohod", registerView("Dohod")}};
    for (const Case& c : cases) {
        main->findChild<QAction*>(c.action)->trigger();
        // All five pages are looked at after each command, so one left open by an earlier command
        // is noticed. The casts give the braced list a single element type.
        for (QWidget* page :
             {static_cast<QWidget*>(registerView("Dohod")), static_cast<QWidget*>(registerView("Vznos")),
              static_cast<QWidget*>(registerView("Aktiv")), static_cast<QWidget*>(registerView("Torg")),
              static_cast<QWidget*>(child<NalogView>(main, "NalogLayout"))})
            EXPECT_EQ(page->isVisible(), page == c.page)
                << c.action << " " << page->objectName().toStdString();
    }
    EXPECT_TRUE(main->registerShown("Dohod"));
    // Showing the register puts the cursor in its filter. focusWidget() is null when no window of
    // the program has the focus, as can happen on a test machine, and that is accepted.
    EXPECT_TRUE(part<QLineEdit>(registerView("Dohod"), "filter")->hasFocus() ||
                QApplication::focusWidget() == nullptr);
    // Closing the main window must also close the database connection, not just hide the pages.
    main->close();
    EXPECT_FALSE(program->DM->connected());
}

TEST_F(MainWindowTest, ResizingWidensOnlyTheFlexibleColumnsAndTheTotalsFollow) {
    startWithBook();
    start();
    command("acDohod");
    // A view and the index of the column that takes up the spare width.
    struct Grid {
        RegisterView* view;
        int flex;
    };
    const Grid grids[] = {{registerView("Dohod"), 8}, {registerView("Aktiv"), 2}, {registerView("Torg"), 3}};
    // Takes all columns, also the first two that the width sums below leave out.
    auto widths = [](QTableView* t) {
        QList<int> w;
        for (int c = 0; c < t->model()->columnCount(); ++c)
            w << t->columnWidth(c);
        return w;
    };
    // Compares the totals line with the grid above it from column 2 up to, but not including,
    // totalsCopied; other columns need not match.
    auto checkTotalsFollow = [&](const Grid& g) {
        for (int c = 2; c < g.view->desc().totalsCopied; ++c)
            EXPECT_EQ(part<QTableView>(g.view, "gr", "Itog")->columnWidth(c),
                      part<QTableView>(g.view, "gr")->columnWidth(c))
                << g.view->objectName().toStdString() << " column " << c;
    };
    // Each page is fitted to its own content width when it is shown.
    for (const Grid& g : grids) {
        // Switches the page without its menu command, so the fitting must come from the page being
        // shown and sized. The events must run before the widths are read.
        child<QStackedWidget>(main, "ContentLayout")->setCurrentWidget(g.view);
        QApplication::processEvents();
        int others = 0;
        for (int c = 2; c < g.view->gridModel->columnCount(); ++c)
            if (c != g.flex) others += part<QTableView>(g.view, "gr")->columnWidth(c);
        // The flexible column gets what the others leave, less 10 pixels: with a viewport of 900
        // and other columns of 600 in sum it would be 290.
        EXPECT_EQ(part<QTableView>(g.view, "gr")->columnWidth(g.flex),
                  part<QTableView>(g.view, "gr")->viewport()->width() - others - 10)
            << g.view->objectName().toStdString();
        checkTotalsFollow(g);
    }

    // Kept in the order of the grids, so index i below means the same view in both lists.
    QList<QList<int>> before;
    for (const Grid& g : grids)
        before << widths(part<QTableView>(g.view, "gr"));
    // Only the width changes, by a known amount that must turn up again in the flexible columns.
    main->resize(main->width() + 120, main->height());
    QApplication::processEvents();
    for (int i = 0; i < 3; ++i) {
        const Grid& g = grids[i];
        // A page has to be current and its events processed before it has its new size.
        child<QStackedWidget>(main, "ContentLayout")->setCurrentWidget(g.view);
        QApplication::processEvents();
        const QList<int> after = widths(part<QTableView>(g.view, "gr"));
        for (int c = 0; c < after.size(); ++c) {
            // The flexible column takes the whole 120 pixels; a change in a different column is an
            // error, even if the sum were right.
            if (c == g.flex)
                EXPECT_EQ(after[c], before[i][c] + 120) << i;
            else
                EXPECT_EQ(after[c], before[i][c]) << i << " column " << c;
        }
        checkTotalsFollow(g);
    }

    // A column widened by hand: the totals column under it follows, the flexible one gives way.
    child<QStackedWidget>(main, "ContentLayout")->setCurrentWidget(registerView("Dohod"));
    QApplication::processEvents();
    // The starting width is read before the change, because the header's resize already alters the
    // flexible column.
    const int flexBefore = part<QTableView>(registerView("Dohod"), "gr")->columnWidth(8);
    part<QTableView>(registerView("Dohod"), "gr")
        ->horizontalHeader()
        ->resizeSection(6, part<QTableView>(registerView("Dohod"), "gr")->columnWidth(6) + 30);
    // No events are processed in between, so the totals column and the flexible column must follow
    // within the resize itself.
    EXPECT_EQ(part<QTableView>(registerView("Dohod"), "gr", "Itog")->columnWidth(6),
              part<QTableView>(registerView("Dohod"), "gr")->columnWidth(6));
    // Column 6 grew by 30 and column 8 shrank by 30, which keeps the total width as it was.
    EXPECT_EQ(part<QTableView>(registerView("Dohod"), "gr")->columnWidth(8), flexBefore - 30);
}

// At the default window size the columns are as wide as what they hold, so the flexible column (the
// basis of an income, the name of an asset) shows the text a user reads first; no other text is cut.
TEST_F(MainWindowTest, ColumnsFitTheirContentAndTheFlexibleColumnShowsItsText) {
    startWithBook();
    // The basis text is the long one; the row search below looks for exactly this string.
    addKniga(1, "+", "2024-01-10", "12345.67", "Лютик", "Оплата", "Оплата по договору № 15 от 10.01.2024",
             "15");
    addKniga(1, "-", "2024-02-01", "500", "Банк", "Комиссия", "Комиссия банка за январь");
    addAktiv(1, "Ноутбук для бухгалтера", "2024-01-15", "2024-01-20", "90000", "60000", "25", "22500");
    start();
    // The widths below are judged at the default size, so a different height ends the test here.
    ASSERT_EQ(main->height(), 524);
    // Every menu has its place on the bar at the default width; none is pushed behind the extension.
    QMenuBar* bar = main->menuBar();
    for (QAction* a : bar->actions()) {
        if (!a->isVisible()) continue;
        // An item without a place on the bar would have an empty rectangle, and one partly cut off
        // would reach outside the bar; both fail.
        const QRect r = bar->actionGeometry(a);
        EXPECT_TRUE(!r.isEmpty() && bar->rect().contains(r)) << a->text().toStdString();
    }
    struct Page {
        const char* show;
        RegisterView* view;
        QString firstText; // the flexible column's text of the first record
    };
    const Page pages[] = {
        {"acDohod", registerView("Dohod"), "Оплата по договору № 15 от 10.01.2024"},
        {"acAktiv", registerView("Aktiv"), "Ноутбук для бухгалтера"},
    };
    for (const Page& p : pages) {
        SCOPED_TRACE(p.view->objectName().toStdString());
        command(p.show);
        QApplication::processEvents();
        QTableView* g = part<QTableView>(p.view, "gr");
        // Text is measured with the grid's own font, as a different font would give different
        // widths.
        const QFontMetrics fm(g->font());
        const int flex = p.view->desc().flexColumn;
        // Finds the record by its text, so the test does not depend on its row. A negative result
        // means the text is not in the grid, and measuring it would prove nothing.
        const int first = p.view->gridModel->findRow(flex, p.firstText);
        ASSERT_GE(first, 0);
        // A cell's text is elided unless its column leaves the delegate's margins on both sides.
        const int margins = 2 * (g->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, g) + 1);
        EXPECT_GE(g->columnWidth(flex), fm.horizontalAdvance(p.firstText) + margins)
            << g->columnWidth(flex) << " for " << fm.horizontalAdvance(p.firstText);

        for (int c = 2; c < p.view->gridModel->columnCount(); ++c) {
            if (c == flex) continue;
            for (int r = 0; r < p.view->gridModel->rowCount(); ++r) {
                // A heading's caption is not held to the width of its column.
                if (p.view->gridModel->isHeadingRow(r)) continue;
                const QString text = p.view->gridModel->cell(c, r);
                EXPECT_GE(g->columnWidth(c), fm.horizontalAdvance(text) + margins)
                    << "column " << c << " «" << text.toStdString() << "»";
            }
        }
        // The whole width is used: nothing needs a horizontal scroll bar.
        int sum = 0;
        // Sums the same columns that the fitting shares out, from column 2 on, the flexible one
        // included.
        for (int c = 2; c < p.view->gridModel->columnCount(); ++c)
            sum += g->columnWidth(c);
        EXPECT_LE(sum, g->viewport()->width());
    }
}

// A file of an older version lacks the register's indexes: the start-up builds them (under a progress
// dialog once it lasts) and the register then reads its records in order.
TEST_F(MainWindowTest, AnOldFileGetsItsIndexesAfterTheWindowIsShown) {
    startWithBook();
    // The April entry is written first, so insertion order and date order differ.
    addKniga(2, "+", "2024-04-10", "200", "Бета");
    addKniga(1, "+", "2024-01-10", "100", "Альфа");
    // Puts the file into the state of an older one; this must come before start(), which does the
    // rebuilding.
    exec("DROP INDEX KNIGA_DATE_SUMM; DROP INDEX KNIGA_KV_DATE_SUMM;");
    start();
    // The inner query sorts the names so that both indexes compare as one fixed string.
    EXPECT_EQ(scalar("SELECT group_concat(name) FROM (SELECT name FROM sqlite_master WHERE type = 'index' "
                     "AND name LIKE 'KNIGA_%' ORDER BY name)"),
              "KNIGA_DATE_SUMM,KNIGA_KV_DATE_SUMM");
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join('\n').toStdString();
    command("acDohod");
    // Two records in two quarters make four rows: a heading and a record for each.
    EXPECT_EQ(rows(*registerView("Dohod")->gridModel).size(), 4);
    // Row 1 follows the first heading. Finding "Альфа" there shows the order by date, as "Бета"
    // was inserted first.
    EXPECT_EQ(registerView("Dohod")->gridModel->cell(3, 1), "Альфа");
}
