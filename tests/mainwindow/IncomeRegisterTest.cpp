/*
 * Drives the income register through the main window and reads back its grid, totals, painted
 * pixels and dialog messages. Records are normally added between startWithBook and start, so that
 * the first load finds them; a record added later appears only after something reloads the
 * register. Filters are checked both through the keys and by calling the view, with the register's
 * own SQL statement as the reference for what must be found. One test at the end needs no window
 * and checks only the text storage of the grid model.
 */
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "FilterDelay.h"
#include "GridPainting.h"
#include "MainWindowFixture.h"
#include "TfSprav.h"

namespace {

// The expected text goes through Money itself, so a comparison with it proves the amount but not
// the currency format. The totals test compares once with QLocale directly for that reason.
QString money(double v) {
    return Money::fromDouble(v).toCurrencyString();
}

// `text` with the locale's digit grouping where it shows "_".
QString grouped(QString text) {
    // The separator depends on the locale and can be a non-breaking space, which looks like a
    // plain one in the source. The placeholder keeps the expected texts readable.
    return text.replace(QLatin1Char('_'), QLocale().groupSeparator());
}

} // namespace

TEST_F(MainWindowTest, IncomeRecordsStandUnderTheirQuarterHeadings) {
    startWithBook();
    // The August record goes in first and the February one before the January one, so the expected
    // rows prove an order by quarter and date rather than by ID.
    addKniga(3, "-", "2024-08-01", "200.5", "Бета", "Аренда", "Счёт 7", "  12 ", 0);
    addKniga(1, "+", "2024-02-11", "1500", "Альфа", "Услуги", "Договор 1", "   ");
    addKniga(1, "+", "2024-01-09", "10.25", "Гамма", "Услуги", "", "П-3");
    start();
    command("acDohod");

    const RegisterModel& m = *registerView("Dohod")->gridModel;
    // Each text starts at column 2: date with document number, client, operation, mark, income,
    // expense, basis. The document number follows a comma and three blanks and keeps its own, so "
    // 12 " comes after five blanks.
    EXPECT_EQ(rows(m),
              (QStringList{"1 квартал||||||", "09.01.2024,   П-3|Гамма|Услуги||10,25||",
                           // a document number of blanks only leaves the date alone
                           grouped("11.02.2024|Альфа|Услуги||1_500,00||Договор 1"), "3 квартал||||||",
                           // a record outside the tax base is marked, and still summed
                           "01.08.2024,     12 |Бета|Аренда|*||200,50|Счёт 7"}));
    // Amounts stand at the right of their cells, as the totals under them.
    for (int col : {6, 7})
        EXPECT_EQ(m.data(m.index(2, col), Qt::TextAlignmentRole).value<int>() & Qt::AlignHorizontal_Mask,
                  int(Qt::AlignRight));
    // The grid shows 200.5 as 200,50, but loading must not write that form back. The inner query
    // fixes the order in which the amounts are joined.
    EXPECT_EQ(scalar("SELECT group_concat(SUMM, '|') FROM (SELECT SUMM FROM KNIGA ORDER BY ID)"),
              "200.5|1500|10.25")
        << "the stored amounts stay as they were";
    // Income is 1500 + 10.25 = 1510.25. The 200.5 of expense comes from the record outside the tax
    // base alone, so leaving that record out would show as zero.
    EXPECT_EQ(totals(*registerView("Dohod")->itogModel),
              (QStringList{"", "", "Итоги:", "", money(1510.25), money(200.5), ""}));
    // Heading rows carry no IDs; record rows carry the record's and the book's.
    EXPECT_EQ(m.cell(0, 0), "");
    EXPECT_EQ(m.data(m.index(0, 2), StringGridModel::RowKindRole).toInt(), StringGridModel::HeadingRow);
    EXPECT_EQ(m.cell(1, 1), QString::number(book));
    EXPECT_EQ(m.data(m.index(1, 2), StringGridModel::RowKindRole).toInt(), StringGridModel::RecordRow);
    EXPECT_TRUE(main->registerShown("Dohod"));
    // The model keeps both IDs because rows are matched to records through them; only the view
    // hides their columns.
    EXPECT_TRUE(part<QTableView>(registerView("Dohod"), "gr")->isColumnHidden(0));
    EXPECT_TRUE(part<QTableView>(registerView("Dohod"), "gr")->isColumnHidden(1));
}

TEST_F(MainWindowTest, TotalsOfIncomeAndExpenseInTheCurrencyFormat) {
    startWithBook();
    addKniga(2, "+", "2024-04-01", "1500", "Альфа");
    addKniga(2, "-", "2024-04-02", "200.5", "Бета");
    start();
    command("acDohod");
    const StringGridModel& t = *registerView("Dohod")->itogModel;
    EXPECT_EQ(t.cell(4, 0), "Итоги:");
    EXPECT_EQ(t.cell(6, 0), money(1500));
    EXPECT_EQ(t.cell(7, 0), money(200.5));
    // Compares the shown total with Qt's own format, independently of the money helper used above.
    EXPECT_EQ(t.cell(6, 0), QLocale().toCurrencyString(1500.0));
    // Painted from roles: the income total green, the expense red, the label black.
    EXPECT_EQ(t.data(t.index(0, 6), Qt::ForegroundRole).value<QColor>(), QColor(0xFF006400));
    EXPECT_EQ(t.data(t.index(0, 7), Qt::ForegroundRole).value<QColor>(), QColor(0xFF8B0000));
    // An invalid value leaves the label to the default text colour; the painting test further down
    // checks that its pixels come out black.
    EXPECT_FALSE(t.data(t.index(0, 4), Qt::ForegroundRole).isValid());
    EXPECT_EQ(t.data(t.index(0, 4), StringGridModel::RowKindRole).toInt(), StringGridModel::TotalsRow);
}

// Totals of a large import are shown whole: the sum's column widens in both grids.
TEST_F(MainWindowTest, TotalsWiderThanTheirColumnWidenIt) {
    startWithBook();
    // Three amounts of 999999999.99 of each type add up to 2999999999.97 in each sum column, a
    // text wider than that of a single record.
    for (int i = 0; i < 3; ++i) {
        addKniga(1, "+", "2024-01-10", "999999999.99", "Альфа");
        addKniga(1, "-", "2024-01-11", "999999999.99", "Бета");
    }
    start();
    command("acDohod");
    const StringGridModel& t = *registerView("Dohod")->itogModel;
    for (const int col : {6, 7}) {
        SCOPED_TRACE(col);
        EXPECT_EQ(t.cell(col, 0), money(2999999999.97));
        // The width is measured in bold with the totals grid's own font. A plain measure would be
        // narrower and could pass while the painted sum is cut off.
        EXPECT_GE(
            part<QTableView>(registerView("Dohod"), "gr", "Itog")->columnWidth(col),
            boldCellWidth(part<QTableView>(registerView("Dohod"), "gr", "Itog")->font(), t.cell(col, 0)));
        // Both grids need the same width, or the sums would no longer stand under the amounts they
        // add up.
        EXPECT_EQ(part<QTableView>(registerView("Dohod"), "gr")->columnWidth(col),
                  part<QTableView>(registerView("Dohod"), "gr", "Itog")->columnWidth(col));
    }
}

TEST_F(MainWindowTest, NoRecordsGiveAnEmptyGridAndZeroTotals) {
    startWithBook();
    start();
    command("acDohod");
    // A quarter heading appears only with a record of that quarter, so an empty book has no rows
    // at all, while the totals row stays and shows zero amounts.
    EXPECT_EQ(registerView("Dohod")->gridModel->rowCount(), 0);
    EXPECT_EQ(totals(*registerView("Dohod")->itogModel),
              (QStringList{"", "", "Итоги:", "", money(0), money(0), ""}));
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_F(MainWindowTest, FilterFindsRecordsWhateverTheCaseAndQuotes) {
    startWithBook();
    addKniga(1, "+", "2024-01-10", "100", "Альфа-Строй", "Услуги");
    addKniga(1, "-", "2024-01-11", "250", "альфа-строй", "Аренда");
    addKniga(2, "+", "2024-04-12", "300", "O'Brien", "Услуги");
    addKniga(2, "-", "2024-05-12", "400", "Бета", "Аренда", "услуги альфы");
    start();
    command("acDohod");
    RegisterView* v = registerView("Dohod");
    // Lists the client of each record row as the grid stands at the moment of the call. Heading
    // rows have an empty ID and are skipped, so the lists hold records only.
    auto clients = [&] {
        QStringList out;
        for (int r = 0; r < v->gridModel->rowCount(); ++r)
            if (!v->gridModel->cell(0, r).isEmpty()) out << v->gridModel->cell(3, r);
        return out;
    };

    // "Бета" is found through its basis, "услуги альфы": the filter looks beyond the client
    // column.
    keyFilter(part<QLineEdit>(registerView("Dohod"), "filter"), "АЛЬФ");
    EXPECT_EQ(clients(), (QStringList{"Альфа-Строй", "альфа-строй", "Бета"}));
    part<QLineEdit>(v, "filter")->clear();
    // The quote must be matched like any other character and raise no database error, hence the
    // check for messages after it.
    keyFilter(part<QLineEdit>(registerView("Dohod"), "filter"), "o'b");
    EXPECT_EQ(clients(), QStringList{"O'Brien"});
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join('\n').toStdString();

    // Blanks only: everything.
    part<QLineEdit>(v, "filter")->clear();
    keyFilter(part<QLineEdit>(registerView("Dohod"), "filter"), "   ");
    EXPECT_EQ(clients().size(), 4);

    // Expenses only, and of them those that match the text.
    part<QLineEdit>(v, "filter")->clear();
    keyFilter(part<QLineEdit>(registerView("Dohod"), "filter"), "Альф");
    // Entry 2 keeps expenses and entry 1 incomes, on top of the typed text. Of the three records
    // matching "Альф", "альфа-строй" and "Бета" are expenses and "Альфа-Строй" is the income.
    child<QComboBox>(registerView("Dohod"), "filterDR")->setCurrentIndex(2);
    EXPECT_EQ(clients(), (QStringList{"альфа-строй", "Бета"}));
    child<QComboBox>(registerView("Dohod"), "filterDR")->setCurrentIndex(1);
    EXPECT_EQ(clients(), QStringList{"Альфа-Строй"});

    // Backspace empties the whole box and shows every record of the chosen type again.
    QTest::keyClick(part<QLineEdit>(registerView("Dohod"), "filter"), Qt::Key_Backspace);
    EXPECT_EQ(part<QLineEdit>(registerView("Dohod"), "filter")->text(), "");
    EXPECT_EQ(clients(), (QStringList{"Альфа-Строй", "O'Brien"}));
    child<QComboBox>(registerView("Dohod"), "filterDR")->setCurrentIndex(0);
    EXPECT_EQ(clients().size(), 4);

    // The clear button does the same as Backspace.
    keyFilter(part<QLineEdit>(registerView("Dohod"), "filter"), "бета");
    EXPECT_EQ(clients(), QStringList{"Бета"});
    part<QToolButton>(v, "btClearFilter")->click();
    EXPECT_EQ(part<QLineEdit>(registerView("Dohod"), "filter")->text(), "");
    EXPECT_EQ(clients().size(), 4);
}

TEST_F(MainWindowTest, ShowingTheViewReloadsWithoutTheFilterButKeepsItsText) {
    startWithBook();
    addKniga(1, "+", "2024-01-10", "100", "Альфа");
    addKniga(1, "+", "2024-01-11", "200", "Бета");
    start();
    command("acDohod");
    keyFilter(part<QLineEdit>(registerView("Dohod"), "filter"), "бет");
    // Two rows are the heading and the one match; three after the second command are the heading
    // and both records.
    EXPECT_EQ(registerView("Dohod")->gridModel->rowCount(), 2);
    command("acDohod");
    EXPECT_EQ(registerView("Dohod")->gridModel->rowCount(), 3);
    EXPECT_EQ(part<QLineEdit>(registerView("Dohod"), "filter")->text(), "бет");
}

// Typing waits for a pause before it filters; the pause ends without Enter or leaving the box.
TEST_F(MainWindowTest, FilterRunsOnceTypingPauses) {
    startWithBook();
    addKniga(1, "+", "2024-01-10", "100", "Альфа");
    addKniga(1, "+", "2024-01-11", "200", "Бета");
    start();
    command("acDohod");
    // keyText leaves the typing pause running, unlike keyFilter, after which the other tests read
    // the filtered rows at once.
    keyText(part<QLineEdit>(registerView("Dohod"), "filter"), "бет");
    // No event has run yet: the grid still shows the heading and both records.
    EXPECT_EQ(registerView("Dohod")->gridModel->rowCount(), 3);
    EXPECT_TRUE(registerView("Dohod")->filterDelay->pending());
    // The pause can end only while events are processed. This macro runs the event loop and
    // repeats the comparison until it holds or times out; a plain comparison would still see three
    // rows.
    QTRY_COMPARE(registerView("Dohod")->gridModel->rowCount(), 2);
    EXPECT_EQ(registerView("Dohod")->gridModel->cell(3, 1), "Бета");
}

// The filter searches the records held in memory; it must find exactly the records the statement
// "ru_lower(column) LIKE '%text%'" finds, for numbers stored as integers, reals and text, NULLs,
// letters of any case and the wildcards.
TEST_F(MainWindowTest, FilterFindsWhatTheLikeStatementFinds) {
    startWithBook();
    addKniga(1, "+", "2024-01-10", "100", "ООО «Альфа-Строй»", "Услуги", "Счёт № 5", "А-17");
    addKniga(1, "-", "2024-02-11", "0.25", "альфа_строй", "Аренда", "100% предоплата", "5");
    addKniga(2, "+", "2024-04-12", "1234.5", "O'Brien", "УСЛУГИ", "", "");
    // The inner quotes are part of the value, so the amount is stored as text, with a comma that
    // no number would have. It is there for the term "99,9".
    addKniga(3, "-", "2024-07-01", "'99,90'", "ЁЖИК", "", "Ёлка", "12");
    exec("INSERT INTO KNIGA(YEAR_ID, KV, TYPE, DATE, SUMM) VALUES(" + QString::number(book) +
         ", 4, '+', '2024-10-01', NULL)");
    start();
    command("acDohod");
    RegisterView* v = registerView("Dohod");
    const char* terms[] = {"альф", "АЛЬФ",    "a_c",  "_",  "%",      "альфа_", "100%",
                           "0.25", "1234.5",  "99,9", "ёж", "ЁЛК",    "2024-0", "о'b",
                           "a%17", "%строй%", "с%т",  "x",  "услуги", "  5 "};
    for (const char* t : terms) {
        SCOPED_TRACE(t);
        part<QLineEdit>(v, "filter")->clear();
        keyFilter(part<QLineEdit>(v, "filter"), QString::fromUtf8(t));
        QStringList shown;
        // recordAt gives 0 for a heading row, which the condition drops, so only record IDs are
        // collected.
        for (int r = 0; r < v->gridModel->rowCount(); ++r)
            if (const qint64 id = v->gridModel->recordAt(r)) shown << QString::number(id);
        // The reference is the statement built from the same term, so the test need not decide for
        // itself how % and _ are treated. Both lists keep their order, so a right set of records
        // in a wrong order fails too.
        Statement s;
        for (const QString& line : registerStatement(dohodRegister(), QString::fromUtf8(t)))
            s.add(line);
        const TDM::Rows q = program->DM->select(s);
        QStringList expected;
        for (q->first(); !q->eof(); q->next())
            expected << q->field(QStringLiteral("ID")).asString();
        EXPECT_EQ(shown, expected);
    }
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join('\n').toStdString();
}

// A register larger than the window searches at once is searched on a worker thread: the filter
// returns before the rows change, and a second filter typed meanwhile drops the first one's result.
// The rows shown are those the statement finds; no searched text is held between keys.
TEST_F(MainWindowTest, ALargeRegisterIsSearchedBesideTheWindowAndShowsTheLatestFilter) {
    startWithBook();
    // Records are numbered from 1 to kInlineSearch + 5000. Multiples of 5000 become "Ромашка" and
    // other multiples of 7919 become "Бета". The three matches expected below are 7919, 15838 and
    // 23757, which holds only while the record count is between 23757 and 31675; a change of
    // kInlineSearch may need new numbers here.
    exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                        "INSERT INTO KNIGA(YEAR_ID, KV, TYPE, CLIENT, OPER, DATE, SUMM, UCHET) SELECT %2, "
                        "1 + i % 4, '+', CASE WHEN i % 5000 = 0 THEN 'Ромашка' WHEN i % 7919 = 0 THEN 'Бета' "
                        "ELSE 'Клиент ' || i END, 'Услуги', '2024-01-10', i, 1 FROM n")
             .arg(RegisterView::kInlineSearch + 5000)
             .arg(book));
    start();
    command("acDohod");
    RegisterView* v = registerView("Dohod");
    auto shownIds = [&] {
        QStringList out;
        for (int r = 0; r < v->gridModel->rowCount(); ++r)
            if (const qint64 id = v->gridModel->recordAt(r)) out << QString::number(id);
        return out;
    };
    const QStringList all = shownIds();
    ASSERT_EQ(all.size(), RegisterView::kInlineSearch + 5000);

    v->applyFilter(QStringLiteral("ромаш"));
    // No event is processed between starting the search and these checks, so the old rows must
    // still be there however fast the worker is.
    EXPECT_TRUE(v->searching());
    EXPECT_EQ(shownIds(), all) << "the rows change once the search is done";
    // Replaces a search whose result cannot have been delivered yet, because the event loop has
    // not run since it began.
    v->applyFilter(QStringLiteral("бета"));
    // Waiting has to process events, since the new rows are put into the grid only once the search
    // has ended and the window's thread gets to run.
    QTRY_VERIFY_WITH_TIMEOUT(!v->searching(), 60000);
    Statement s;
    for (const QString& line : registerStatement(dohodRegister(), QStringLiteral("бета")))
        s.add(line);
    const TDM::Rows q = program->DM->select(s);
    QStringList expected;
    for (q->first(); !q->eof(); q->next())
        expected << q->field(QStringLiteral("ID")).asString();
    EXPECT_EQ(expected.size(), 3);
    EXPECT_EQ(shownIds(), expected);
    // The first search's result never comes.
    QCoreApplication::processEvents();
    // The extra round of events gives a late result for "ромаш" its chance to arrive; if it were
    // not dropped, it would replace the rows here.
    EXPECT_EQ(shownIds(), expected);
    // Row 0 is a quarter heading and row 1 the first match. Record 23757 leads because 1 + 23757 %
    // 4 puts it in quarter 2, ahead of the other two in quarters 3 and 4.
    EXPECT_EQ(v->gridModel->cell(3, 1), QStringLiteral("Бета"));

    v->applyFilter(QString());
    // Without a text there is nothing to search, so even a large register gets all its rows back
    // within the call.
    EXPECT_FALSE(v->searching());
    EXPECT_EQ(shownIds(), all);
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join('\n').toStdString();
}

TEST_F(MainWindowTest, AFailingStatementIsReportedAndLeavesAnEmptyRegister) {
    startWithBook();
    addKniga(1, "+", "2024-01-10", "100", "Альфа");
    start();
    command("acDohod");
    ASSERT_EQ(registerView("Dohod")->gridModel->rowCount(), 2);
    // Removing the table under the running window makes the next load fail inside the database
    // while the connection itself stays open.
    exec("DROP TABLE KNIGA");
    registerView("Dohod")->update(QString());
    EXPECT_EQ(dialogs.messages, QStringList{"Ошибка БД [grDohodUpdate/KNIGA]\r\nno such table: KNIGA"});
    EXPECT_EQ(registerView("Dohod")->gridModel->rowCount(), 0);
    EXPECT_EQ(registerView("Dohod")->itogModel->cell(6, 0), money(0));

    // Without a connection the grids keep what they show.
    exec("CREATE TABLE KNIGA(ID INTEGER PRIMARY KEY, YEAR_ID, KV, TYPE, CLIENT, OPER, DATE, DOC_NUM, SUMM, "
         "OSNOV, UCHET)");
    // The values have no column list and follow the order of the CREATE TABLE above; changing one
    // means changing the other.
    exec(QStringLiteral("INSERT INTO KNIGA VALUES(1, %1, 1, '+', 'А', '', '2024-01-01', '', 5, '', 1)")
             .arg(book));
    registerView("Dohod")->update(QString());
    ASSERT_EQ(registerView("Dohod")->gridModel->rowCount(), 2);
    // Clears the message about the dropped table, so that the comparison below sees only what the
    // lost connection reports.
    dialogs.reset();
    program->DM->disconnect();
    registerView("Dohod")->update(QString());
    EXPECT_EQ(dialogs.messages, QStringList{"База данных не доступна"});
    // Still the heading and the record. A failed statement empties the grid, but a missing
    // connection leaves the rows alone, so the two cases must stay apart.
    EXPECT_EQ(registerView("Dohod")->gridModel->rowCount(), 2);
}

TEST_F(MainWindowTest, ATotalThatCannotBeRepresentedShowsNoRowsAndSaysSo) {
    startWithBook();
    // Each amount is valid by itself and only the sum is not. In ten-thousandths, the units of
    // Money::fromUnits, one amount is 9·10^18 and fits a signed 64-bit number, while two make
    // 1.8·10^19 and do not.
    addKniga(1, "+", "2024-01-10", "900000000000000", "Альфа");
    addKniga(1, "+", "2024-01-11", "900000000000000", "Бета");
    start();
    command("acDohod");
    // Every load of the register says so: the start-up's hidden one and the one shown.
    ASSERT_FALSE(dialogs.messages.isEmpty());
    for (const QString& m : dialogs.messages)
        EXPECT_TRUE(m.startsWith("Сумма слишком велика")) << m.toStdString();
    EXPECT_EQ(registerView("Dohod")->gridModel->rowCount(), 0);
    EXPECT_EQ(registerView("Dohod")->itogModel->cell(5, 0), QString());
}

TEST_F(MainWindowTest, ImportReloadsTheRegisterOnlyWhenAFileIsChosen) {
    startWithBook();
    start();
    command("acDohod");
    // Added after the register was loaded, so it stays out of the grid until something reloads it.
    // That makes it the sign of whether the import button did.
    addKniga(1, "+", "2024-01-10", "100", "Альфа");
    // Replaces the file dialog; an empty path is what a cancelled choice gives.
    main->chooseStatementFile = [] { return QString(); };
    part<QToolButton>(registerView("Dohod"), "btImport")->click();
    EXPECT_EQ(registerView("Dohod")->gridModel->rowCount(), 0);

    main->chooseStatementFile = [] { return fixturePath("samples/1c_vtb-2024_statement_cp1251_crlf.txt"); };
    part<QToolButton>(registerView("Dohod"), "btImport")->click();
    // Whatever the statement added, the register shows every record of the book afterwards.
    const int records = scalar("SELECT count(*) FROM KNIGA").toInt();
    int shown = 0;
    for (int r = 0; r < registerView("Dohod")->gridModel->rowCount(); ++r)
        if (!registerView("Dohod")->gridModel->cell(0, r).isEmpty()) ++shown;
    // One record was added by hand, so only a count above one proves that the statement brought
    // records of its own.
    EXPECT_GT(records, 1) << "the statement added no record";
    EXPECT_EQ(shown, records);
}

TEST_F(MainWindowTest, ALargeRegisterKeepsEveryRecordInItsRow) {
    // Enough rows to cross the shared query's storage chunks and to make it stop sharing texts that do
    // not repeat (the bases), while the clients and dates repeat.
    startWithBook();
    // Each field follows from the number i. For i = 5 the quarter is 5 % 4 + 1 = 2, the date
    // 2024-04-06, the amount 0.05 and the type income, because 5 is not a multiple of 3.
    exec(QStringLiteral(
             "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 6000) "
             "INSERT INTO KNIGA(YEAR_ID, KV, TYPE, CLIENT, OPER, DATE, DOC_NUM, SUMM, OSNOV, UCHET) "
             "SELECT %1, (i % 4) + 1, CASE WHEN i % 3 = 0 THEN '-' ELSE '+' END, 'Клиент ' || (i % 7), 'Оп', "
             "printf('2024-%02d-%02d', (i % 4) * 3 + 1, i % 28 + 1), i, i / 100.0, 'Основание ' || i, 1 FROM "
             "n")
             .arg(book));
    start();
    command("acDohod");
    const RegisterModel& m = *registerView("Dohod")->gridModel;
    // 6000 records and four quarter headings.
    ASSERT_EQ(m.rowCount(), 6004);
    qint64 income = 0, expense = 0;
    int records = 0, previousQuarter = 0;
    for (int r = 0; r < m.rowCount(); ++r) {
        if (m.cell(0, r).isEmpty()) {
            // Headings are counted as they pass, which demands all quarters in rising order
            // without a repeat; each record below is then held to the heading last seen.
            ++previousQuarter;
            EXPECT_EQ(m.cell(2, r), QStringLiteral("%1 квартал").arg(previousQuarter));
            continue;
        }
        // The table was empty and filled in the order of i, so the ID equals i and every other
        // cell can be computed from it.
        const int i = m.cell(0, r).toInt();
        ++records;
        const int quarter = i % 4 + 1;
        ASSERT_EQ(quarter, previousQuarter) << "row " << r;
        const QString date = QStringLiteral("%1.%2.2024")
                                 .arg(i % 28 + 1, 2, 10, QLatin1Char('0'))
                                 .arg(quarter * 3 - 2, 2, 10, QLatin1Char('0'));
        ASSERT_EQ(m.cell(2, r), date + ",   " + QString::number(i)) << "row " << r;
        ASSERT_EQ(m.cell(3, r), "Клиент " + QString::number(i % 7));
        ASSERT_EQ(m.cell(8, r), "Основание " + QString::number(i));
        const QString amount = QLocale().toString(i / 100.0, 'f', 2);
        if (i % 3 == 0) {
            ASSERT_EQ(m.cell(7, r), amount);
            // i is the amount in hundredths, so the sums stay whole numbers and gather no rounding
            // error over thousands of records.
            expense += i;
        } else {
            ASSERT_EQ(m.cell(6, r), amount);
            income += i;
        }
    }
    EXPECT_EQ(records, 6000);
    // Hundredths times 100 are the ten-thousandths fromUnits takes: 0.05 is 5 here and 500 there.
    EXPECT_EQ(registerView("Dohod")->itogModel->cell(6, 0),
              Money::fromUnits(income * 100).toCurrencyString());
    EXPECT_EQ(registerView("Dohod")->itogModel->cell(7, 0),
              Money::fromUnits(expense * 100).toCurrencyString());
}

namespace {

// Whether some pixel of `area` has about the colour `c` (anti-aliased text reaches it in its middle).
bool hasColour(const QImage& img, const QRect& area, QColor c) {
    // The bounds are inclusive, because bottom() and right() of a QRect name its last row and
    // column. The area is taken in the image's own pixels.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor p = img.pixelColor(x, y);
            // A channel may be off by less than 40. That still tells the two total colours apart,
            // as dark green has 0 of red and dark red 139.
            if (qAbs(p.red() - c.red()) < 40 && qAbs(p.green() - c.green()) < 40 &&
                qAbs(p.blue() - c.blue()) < 40)
                return true;
        }
    return false;
}

} // namespace

TEST_F(MainWindowTest, HeadersHeadingRowsAndTotalsArePaintedInTheirColours) {
    startWithBook();
    addKniga(1, "+", "2024-01-10", "1500", "Альфа");
    addKniga(1, "-", "2024-01-11", "200.5", "Бета");
    start();
    command("acDohod");
    // Lets pending layout and resizing finish, so that the positions read below match the grabbed
    // image.
    QApplication::processEvents();

    const QImage grid = part<QTableView>(registerView("Dohod"), "gr")->grab().toImage();
    QHeaderView* header = part<QTableView>(registerView("Dohod"), "gr")->horizontalHeader();
    // The image covers the whole view, while the header and the viewport each count from their own
    // corner. Both origins are mapped into the view before a pixel is looked up.
    const QPoint h0 = header->mapTo(part<QTableView>(registerView("Dohod"), "gr"), QPoint(0, 0));
    const QPoint v0 = part<QTableView>(registerView("Dohod"), "gr")
                          ->viewport()
                          ->mapTo(part<QTableView>(registerView("Dohod"), "gr"), QPoint(0, 0));
    const int hh = header->height();
    const int x3 = h0.x() + header->sectionViewportPosition(3);
    const int w3 = header->sectionSize(3);
    // The header cell: a white-smoke face with a dim grey line at its right and bottom.
    EXPECT_EQ(grid.pixelColor(x3 + 3, h0.y() + 3), QColor(0xFFF5F5F5));
    EXPECT_EQ(grid.pixelColor(x3 + w3 - 1, h0.y() + hh / 2), QColor(0xFF696969));
    EXPECT_EQ(grid.pixelColor(x3 + w3 / 2, h0.y() + hh - 1), QColor(0xFF696969));
    // The quarter heading row: its own fill, its text in dark blue; a record row keeps the view's own.
    auto rect = [&](int row, int col) {
        // visualRect answers in viewport coordinates; the shift by the viewport's origin turns
        // them into positions in the image.
        return part<QTableView>(registerView("Dohod"), "gr")
            ->visualRect(registerView("Dohod")->gridModel->index(row, col))
            .translated(v0);
    };
    // Column 4 of a heading row has no text, so the centre of its cell shows the bare fill.
    EXPECT_EQ(grid.pixelColor(rect(0, 4).center()), QColor(0xFFF0FBFF));
    EXPECT_TRUE(hasColour(grid, rect(0, 2), QColor(0xFF00008B)));
    EXPECT_NE(grid.pixelColor(rect(1, 4).center()), QColor(0xFFF0FBFF));

    const QImage totals = part<QTableView>(registerView("Dohod"), "gr", "Itog")->grab().toImage();
    auto cell = [&](int c) {
        return part<QTableView>(registerView("Dohod"), "gr", "Itog")
            ->visualRect(registerView("Dohod")->itogModel->index(0, c));
    };
    EXPECT_EQ(totals.pixelColor(cell(5).center()), QColor(Qt::white));
    EXPECT_TRUE(hasColour(totals, cell(6), QColor(0xFF006400)));
    // The absence of red matters as much as the green: a search for green alone would not notice a
    // cell painted in both colours.
    EXPECT_FALSE(hasColour(totals, cell(6), QColor(0xFF8B0000)));
    EXPECT_TRUE(hasColour(totals, cell(7), QColor(0xFF8B0000)));
    EXPECT_TRUE(hasColour(totals, cell(4), QColor(Qt::black)));
}

TEST_F(MainWindowTest, ImportThroughTheToolbarButtonAndTheFileDialog) {
    startWithBook();
    start();
    command("acDohod");
    const QString file = fixturePath("samples/1c_vtb-2024_statement_cp1251_crlf.txt");
    QString title;
    QStringList filters;
    // The click below does not return while the modal dialog is open, so the answer to it is
    // queued beforehand and runs inside the dialog's own event loop. The captured locals are still
    // alive then.
    QTimer::singleShot(0, [&] {
        auto* dlg = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr) << "no file dialog";
        title = dlg->windowTitle();
        filters = dlg->nameFilters();
        dlg->selectFile(file);
        // accept is protected in QFileDialog but public in QDialog; the call is virtual, so the
        // file dialog's own version still runs.
        static_cast<QDialog*>(dlg)->accept();
    });
    part<QToolButton>(registerView("Dohod"), "btImport")->click();
    EXPECT_EQ(title, "Выбор файла банковской выписки");
    EXPECT_EQ(filters,
              (QStringList{"Текстовые файлы (банк) (*.txt)", "CSV файлы (юмани) (*.csv)", "Все файлы (*)"}));
    // The book was empty before, so the table, the message and the grid must all come to the same
    // three expenses.
    EXPECT_EQ(scalar("SELECT count(*) FROM KNIGA WHERE TYPE = '-'"), "3");
    EXPECT_EQ(dialogs.messages, QStringList{"Загружено в книгу: 3 (поступлений: 0, списаний: 3)."});
    int shown = 0;
    for (int r = 0; r < registerView("Dohod")->gridModel->rowCount(); ++r)
        if (!registerView("Dohod")->gridModel->cell(0, r).isEmpty()) ++shown;
    EXPECT_EQ(shown, 3);
}

// The grid keeps its texts packed per column: whatever is overwritten, shared with the row above,
// deleted or longer than a storage block, every cell reads back what was last written to it.
TEST(StringGrid, CellsReadBackWhatWasWrittenLast) {
    StringGridModel m(3);
    const int rows = 3000;
    m.setRowCount(rows);
    // A plain copy of what every cell should hold. put writes to both sides, so any difference
    // found later comes from the grid's storage.
    std::vector<QStringList> expected(size_t(rows), QStringList{"", "", ""});
    auto put = [&](int c, int r, const QString& t) {
        m.setCell(c, r, t);
        expected[size_t(r)][c] = t;
    };
    const QString huge(70000, QChar(u'ж'));
    for (int pass = 0; pass < 4; ++pass) // overwriting leaves unused text until the column is packed
        for (int r = 0; r < rows; ++r) {
            put(0, r, QString::number(r * (pass + 1)));
            // Rows repeat the text above in runs of three (r % 7 below 3) and differ elsewhere, so
            // sharing with the row above both starts and ends many times in one column.
            put(1, r, r % 7 < 3 ? QStringLiteral("ООО Ромашка") : QStringLiteral("ИП %1").arg(r % 5));
            put(2, r,
                r % 500 == 0 ? huge + QString::number(pass)
                             : (r % 3 ? QStringLiteral("Счёт %1").arg(r) : ""));
        }
    // Row 9 holds "ООО Ромашка". Blanking row 10 and writing that same text to row 11 leaves two
    // equal texts with a blank between them, which must not be taken for a run.
    put(1, 10, "");
    put(1, 11, "ООО Ромашка");
    // Deletes the last row, a middle one and twice the first. Going from the bottom up keeps the
    // earlier deletions from shifting the rows meant later.
    for (int r : {2999, 1500, 0, 0}) {
        m.deleteRow(r);
        expected.erase(expected.begin() + r);
    }
    ASSERT_EQ(m.rowCount(), int(expected.size()));
    for (int r = 0; r < m.rowCount(); ++r)
        for (int c = 0; c < 3; ++c) {
            ASSERT_EQ(m.cell(c, r), expected[size_t(r)][c]) << "row " << r << " column " << c;
            ASSERT_EQ(m.cellBlank(c, r), expected[size_t(r)][c].isEmpty()) << "row " << r << " column " << c;
        }
    // Rows that come back after the grid was emptied must be blank and not show the texts stored
    // there before.
    m.setRowCount(0);
    m.setRowCount(2);
    EXPECT_EQ(m.cell(0, 1), "");
}

// The book choice may make another book the active one: closed over the income page, it has the
// page show the records of the book now active; over another page it leaves the income page alone.
TEST_F(MainWindowTest, ClosingTheBookChoiceReloadsTheIncomeShown) {
    startWithBook();
    addKniga(1, "+", "2024-01-10", "100", "Альфа");
    // addKniga writes to the book held in `book`. The first ID is kept here because the next line
    // points `book` at the 2023 one, which is added without being active.
    const int active = book;
    book = addBook(2023, false, QStringLiteral("КУДИР 2023"));
    addKniga(1, "+", "2023-01-10", "200", "Бета");
    start();
    auto shows = [this](const QString& client) {
        return rows(*registerView("Dohod")->gridModel).join('\n').contains(client);
    };
    auto choose = [this](int id) {
        withModal(
            program->fSprav.get(), [this] { command("acBookOpen"); },
            [this, id] {
                // Stands in for the user's choice while the dialog is open. CASE without ELSE
                // gives NULL to the other books, so just one keeps the mark.
                exec(QStringLiteral("UPDATE S_YEAR SET DEFLT = CASE WHEN ID = %1 THEN '*' END").arg(id));
            });
    };
    command("acDohod");
    ASSERT_TRUE(shows("Альфа"));
    choose(book);
    EXPECT_TRUE(shows("Бета"));
    EXPECT_FALSE(shows("Альфа"));
    command("acAktiv");
    choose(active);
    // The first book is active again, yet the hidden income page still holds the 2023 record; the
    // command on the next line is what reloads it.
    EXPECT_TRUE(shows("Бета"));
    command("acDohod");
    EXPECT_TRUE(shows("Альфа"));
}
