// SQL-looking text and quotes typed into every text field and filter box of the program.

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>

#include "BadInputFixture.h"
#include "DataM.h"
#include "RegisterModel.h"
#include "RegisterView.h"
#include "StringGridModel.h"
#include "TfAktiv.h"
#include "TfBook.h"
#include "TfDohod.h"
#include "TfMain.h"
#include "TfOrg.h"
#include "TfSprav.h"
#include "TfSpravCard.h"
#include "TfTorg.h"

namespace {

// The text of a register's record rows that the quoted text must appear in.
QString lastValue(const QStringList& column) {
    // last() must not be called on an empty list, and the marker makes a failed comparison say
    // that the register showed no record.
    return column.isEmpty() ? QStringLiteral("<no record>") : column.last();
}

} // namespace

// For each text the three cards are filled in turn. whenModal takes the steps to carry out once a
// card is open; the Initialize call after it opens the card and returns when it is closed, so the
// queries that follow see the saved record.
TEST_F(BadInputTest, RecordCardsStoreQuotedTextsAsTyped) {
    exec("INSERT INTO KNIGA(YEAR_ID, KV, TYPE, CLIENT, OPER, DATE, DOC_NUM, SUMM, OSNOV) "
         "VALUES(" +
         QString::number(bookId) + ", 1, '+', 'Ромашка', 'Оплата', '2024-01-10', '1', 10, 'Договор')");
    const int seed = scalar("SELECT max(ID) FROM KNIGA").toInt();
    TfDohod* dohod = program->fDohod.get();
    TfAktiv* aktiv = program->fAktiv.get();
    TfTorg* torg = program->fTorg.get();

    for (const QString& t : sqlLookingTexts()) {
        SCOPED_TRACE(t.toStdString());
        // A copy of the seed: the income card then needs no picker.
        whenModal(dohod, [&] {
            // Later than the seed's 10 January. The grid checks read the last row, so they count
            // on the new record standing below the others.
            child<QDateEdit>(dohod, "fDATE")->setDate(QDate(2024, 2, 1));
            typeInto(child<QLineEdit>(dohod, "fDOC_NUM"), t);
            typeInto(child<QPlainTextEdit>(dohod, "fOSNOV"), t);
            click(child<QPushButton>(dohod, "btnSave"));
        });
        // "Copy" makes a new record from the seed and leaves the seed itself alone, so KNIGA grows
        // by one row for each text.
        dohod->Initialize(nullptr, seed, QStringLiteral("Copy"));
        EXPECT_EQ(scalar("SELECT DOC_NUM FROM KNIGA WHERE ID=(SELECT max(ID) FROM KNIGA)"), t);
        EXPECT_EQ(scalar("SELECT OSNOV FROM KNIGA WHERE ID=(SELECT max(ID) FROM KNIGA)"), t);
        const QAbstractItemModel& dg = *registerView("Dohod")->gridModel;
        EXPECT_EQ(lastValue(recordColumn(dg, 8)), t);
        // Column 2 joins the date and the document number with a comma and three spaces. The date
        // is shown as day, month and year.
        EXPECT_EQ(lastValue(recordColumn(dg, 2)), "01.02.2024,   " + t);

        whenModal(aktiv, [&] {
            typeInto(child<QPlainTextEdit>(aktiv, "fName"), t);
            child<QDateEdit>(aktiv, "fDATE_PAY")->setDate(QDate(2024, 3, 1));
            click(child<QPushButton>(aktiv, "btnSave"));
        });
        // With ID 0 there is no record to start from, and saving adds a new one. OSNMA starts
        // empty, so its count after the loop equals the number of texts.
        aktiv->Initialize(nullptr, 0, QStringLiteral("Copy"));
        EXPECT_EQ(scalar("SELECT NAME FROM OSNMA WHERE ID=(SELECT max(ID) FROM OSNMA)"), t);
        EXPECT_EQ(lastValue(recordColumn(*registerView("Aktiv")->gridModel, 2)), t);

        whenModal(torg, [&] {
            typeInto(child<QLineEdit>(torg, "fDOC_NUM"), t);
            child<QDateEdit>(torg, "fDATE")->setDate(QDate(2024, 4, 1));
            typeInto(child<QLineEdit>(torg, "fPERIOD"), t);
            click(child<QPushButton>(torg, "btnSave"));
        });
        torg->Initialize(nullptr, 0, QStringLiteral("Copy"));
        EXPECT_EQ(scalar("SELECT DOC_NUM || '|' || PERIOD FROM TORG WHERE ID=(SELECT max(ID) FROM TORG)"),
                  t + "|" + t);
        EXPECT_EQ(lastValue(recordColumn(*registerView("Torg")->gridModel, 3)), t);
    }
    // One row per text, plus the seed in KNIGA. A text that ended its literal early could add or
    // remove rows, and these counts would tell.
    EXPECT_EQ(count("KNIGA"), 1 + int(sqlLookingTexts().size()));
    EXPECT_EQ(count("OSNMA"), int(sqlLookingTexts().size()));
    EXPECT_EQ(count("TORG"), int(sqlLookingTexts().size()));
    expectTablesIntact();
    EXPECT_EQ(dialogs.messages, QStringList());

    // Opened again, each card shows the text as it was typed.
    const int last = scalar("SELECT max(ID) FROM KNIGA").toInt();
    // With an empty last argument the card opens the record itself instead of a copy. The newest
    // record holds the last text of the list.
    whenModal(dohod, [&] {
        EXPECT_EQ(child<QLineEdit>(dohod, "fDOC_NUM")->text(), sqlLookingTexts().last());
        EXPECT_EQ(child<QPlainTextEdit>(dohod, "fOSNOV")->toPlainText(), sqlLookingTexts().last());
    });
    dohod->Initialize(nullptr, last, QString());
}

// Every filter box is a quoted literal inside the statement: a quote cannot end it, and the text is
// found where it is stored. "%" and "_" stay wildcards, as the filters have always treated them.
TEST_F(BadInputTest, FilterBoxesFindQuotedTexts) {
    const QStringList& texts = sqlLookingTexts();
    for (int i = 0; i < texts.size(); ++i) {
        const QString q = sqlQuote(texts[i]);
        // The month goes round from 1 to 4 and the day is a 1 followed by i: 0 gives 2024-01-10
        // and 5 gives 2024-02-15. This makes a valid day for i from 0 to 9.
        const QString date = QStringLiteral("'2024-0%1-1%2'").arg(i % 4 + 1).arg(i);
        exec(QStringLiteral("INSERT INTO KNIGA(YEAR_ID, KV, TYPE, CLIENT, DATE, DOC_NUM, SUMM, OSNOV) "
                            "VALUES(%1, %2, '+', 'Ромашка', %3, %4, 5, 'Договор')")
                 .arg(bookId)
                 .arg(i % 4 + 1)
                 .arg(date, q));
        // Both values go into one arg call, which fills the places in a single pass. With chained
        // calls, a "%" and a digit inside the text put in first could be taken for the next place
        // marker.
        exec(QStringLiteral("INSERT INTO OSNMA(YEAR_ID, KV, NAME, DATE_PAY, STOIM, TYPE) "
                            "VALUES(%1, %2, %3, %4, 100, '-')")
                 .arg(bookId)
                 .arg(i % 4 + 1)
                 .arg(q, date));
        exec(QStringLiteral("INSERT INTO TORG(YEAR_ID, KV, DATE, DOC_NUM, PERIOD, SUMM, TYPE) "
                            "VALUES(%1, %2, %3, '1', %4, 7, '-')")
                 .arg(bookId)
                 .arg(i % 4 + 1)
                 .arg(date, q));
        exec(QStringLiteral("INSERT INTO S_CLIENT(NIK, NAME) VALUES(%1, 'Клиент')").arg(q));
        exec(QStringLiteral("INSERT INTO S_YEAR(NAME, YEAR, DATE) VALUES(%1, %2, '01.01.%2')")
                 .arg(q)
                 .arg(2020 + i));
    }
    // A record with none of the special characters, which only the wildcards find.
    exec(QStringLiteral("INSERT INTO KNIGA(YEAR_ID, KV, TYPE, CLIENT, DATE, DOC_NUM, SUMM, OSNOV) "
                        "VALUES(%1, 1, '+', 'Лютик', '2024-01-01', '99', 5, 'Счёт')")
             .arg(bookId));
    exec(QStringLiteral("INSERT INTO OSNMA(YEAR_ID, KV, NAME, DATE_PAY, STOIM, TYPE) "
                        "VALUES(%1, 1, 'Станок', '2024-01-01', 100, '-')")
             .arg(bookId));
    exec(QStringLiteral("INSERT INTO TORG(YEAR_ID, KV, DATE, DOC_NUM, PERIOD, SUMM, TYPE) "
                        "VALUES(%1, 1, '2024-01-01', '1', 'I квартал', 7, '-')")
             .arg(bookId));
    exec("INSERT INTO S_CLIENT(NIK, NAME) VALUES('Лютик', 'Клиент')");
    // The texts and one more: the plain record just added to each register, the client Лютик, and
    // among the books the fixture's own.
    const int all = int(texts.size()) + 1;

    struct Page {
        const char* name;
        RegisterView* view;
        int column; // the column that shows the searched text
    };
    command("acDohod");
    command("acAktiv");
    command("acTorgSbor");
    const Page pages[] = {{"income", registerView("Dohod"), 8},
                          {"assets", registerView("Aktiv"), 2},
                          {"trade fees", registerView("Torg"), 3}};
    for (const Page& p : pages) {
        SCOPED_TRACE(p.name);
        if (p.view == registerView("Dohod")) command("acDohod");
        if (p.view == registerView("Aktiv")) command("acAktiv");
        if (p.view == registerView("Torg")) command("acTorgSbor");
        for (const QString& t : texts) {
            SCOPED_TRACE(t.toStdString());
            typeInto(part<QLineEdit>(p.view, "filter"), t);
            // On the income page the text was stored as the document number, which column 2 shows
            // after the date. The other two pages are read at the column given in the table.
            const QStringList shown = p.view == registerView("Dohod")
                                          ? recordColumn(*p.view->gridModel, 2)
                                          : recordColumn(*p.view->gridModel, p.column);
            // In a LIKE pattern "%" matches any run of characters and "_" any single one, so
            // either of them alone finds all the records.
            if (t == "%" || t == "_") {
                EXPECT_EQ(shown.size(), all);
            } else {
                // Exactly one record may match, so apart from the two wildcards no text may be
                // part of another or match it as a pattern. A text added to sqlLookingTexts() has
                // to keep to this.
                ASSERT_EQ(shown.size(), 1) << shown.join(" | ").toStdString();
                EXPECT_TRUE(shown[0].endsWith(t)) << shown[0].toStdString();
            }
            // The next text must start from the unfiltered register, and the count that follows
            // shows that the filter is gone.
            p.view->clearFilterClick();
            EXPECT_EQ(recordColumn(*p.view->gridModel, 0).size(), all);
        }
    }

    // The reference list filters clients by both names and books by their name.
    TfSprav& sprav = *program->fSprav;
    for (TSpravType mode : {TSpravType::stClient, TSpravType::stBook}) {
        // The checks of the list sit inside the steps given to whenModal. If the list did not
        // open, none of them would run and the test could pass without them; the flag turns that
        // into a failure.
        bool listRan = false;
        whenModal(&sprav, [&] {
            listRan = true;
            for (const QString& t : texts) {
                SCOPED_TRACE(t.toStdString());
                typeInto(child<QLineEdit>(&sprav, "filterSprav"), t);
                QStringList names;
                for (int r = 0; r < sprav.grid->rowCount(); ++r)
                    names << sprav.grid->cell(TfSprav::StringColumn2, r);
                if (t == "%" || t == "_")
                    EXPECT_EQ(names.size(), all);
                else
                    EXPECT_EQ(names, QStringList{t});
            }
        });
        sprav.open(mode, &main());
        EXPECT_TRUE(listRan);
    }
    EXPECT_EQ(dialogs.messages, QStringList());
    expectTablesIntact();
}

// A filter pasted at any length searches for its first 200 characters: a 30 000-character one used to
// make SQLite refuse the pattern, and the register showed nothing.
TEST_F(BadInputTest, AHugeFilterSearchesForItsFirstTwoHundredCharacters) {
    // The basis is exactly 200 characters long, so a filter kept at 201 or more would find
    // nothing. The second record has none of these letters: with the filter dropped, two rows
    // would be shown instead of one.
    exec(QStringLiteral("INSERT INTO KNIGA(YEAR_ID, KV, TYPE, CLIENT, DATE, DOC_NUM, SUMM, OSNOV) "
                        "VALUES(%1, 1, '+', 'Ромашка', '2024-01-15', '1', 5, %2)")
             .arg(bookId)
             .arg(sqlQuote(QString(200, QChar(u'я')))));
    exec(QStringLiteral("INSERT INTO KNIGA(YEAR_ID, KV, TYPE, CLIENT, DATE, DOC_NUM, SUMM, OSNOV) "
                        "VALUES(%1, 1, '+', 'Лютик', '2024-01-16', '2', 5, 'Счёт')")
             .arg(bookId));
    command("acDohod");
    RegisterView& view = *registerView("Dohod");
    pasteInto(part<QLineEdit>(&view, "filter"), QString(30000, QChar(u'я')));
    const QStringList shown = recordColumn(*view.gridModel, 2); // date and document number
    ASSERT_EQ(shown.size(), 1) << shown.join(" | ").toStdString();
    EXPECT_TRUE(shown[0].startsWith("15.01.2024")) << shown[0].toStdString();
    EXPECT_EQ(dialogs.messages, QStringList());

    TfSprav& sprav = *program->fSprav;
    exec(QStringLiteral("INSERT INTO S_CLIENT(NIK, NAME) VALUES(%1, 'Клиент')")
             .arg(sqlQuote(QString(200, u'я'))));
    bool listRan = false;
    whenModal(&sprav, [&] {
        listRan = true;
        pasteInto(child<QLineEdit>(&sprav, "filterSprav"), QString(30000, QChar(u'я')));
        EXPECT_EQ(sprav.grid->rowCount(), 1);
    });
    sprav.open(TSpravType::stClient, &main());
    EXPECT_TRUE(listRan);
    EXPECT_EQ(dialogs.messages, QStringList());
}

// The reference card stores its names trimmed and takes only digits into the INN.
TEST_F(BadInputTest, ReferenceCardStoresQuotedNamesAndOnlyDigitsOfTheInn) {
    TfSprav& sprav = *program->fSprav;
    TfSpravCard& card = *program->fSpravCard;
    const QStringList& texts = sqlLookingTexts();
    for (int i = 0; i < texts.size(); ++i) {
        const QString& t = texts[i];
        // A company's number with its check digit, different for every text.
        QString inn = QStringLiteral("77010%1").arg(i, 4, 10, QLatin1Char('0'));
        // The check digit of a ten-digit INN: nine digits times their weights are summed, and the
        // sum is taken modulo 11, then modulo 10, which turns a remainder of 10 into 0. For i = 0
        // the digits 770100000 give 14 + 28 + 0 + 3 = 45, the remainder is 1, and the number is
        // 7701000001.
        const int weights[] = {2, 4, 10, 3, 5, 9, 4, 6, 8};
        int sum = 0;
        for (int k = 0; k < 9; ++k)
            sum += weights[k] * inn.at(k).digitValue();
        inn += QString::number(sum % 11 % 10);
        SCOPED_TRACE(t.toStdString());
        whenModal(&sprav, [&] {
            // The card opens from within the list, so its steps are nested in the list's steps.
            // They must be given before the Insert key below opens the card.
            whenModal(&card, [&] {
                typeInto(child<QLineEdit>(&card, "fNIK"), " " + t + " ");
                typeInto(child<QPlainTextEdit>(&card, "fNAME"), t + " полное");
                // Other characters are mixed in before, inside and after the number. For i = 0 its
                // own part is typed as 770x1000001, and the box must hold 7701000001.
                typeInto(child<QLineEdit>(&card, "fINN"), t + inn.left(3) + "x" + inn.mid(3) + "-" + t);
                EXPECT_EQ(child<QLineEdit>(&card, "fINN")->text(), inn);
                click(child<QPushButton>(&card, "btnSave"));
            });
            child<QTableView>(&sprav, "grSprav")->setFocus();
            QTest::keyClick(child<QTableView>(&sprav, "grSprav"), Qt::Key_Insert);
        });
        sprav.open(TSpravType::stClient, &main());
        EXPECT_EQ(scalar("SELECT NIK || '|' || NAME || '|' || INN FROM S_CLIENT WHERE ID=(SELECT max(ID) "
                         "FROM S_CLIENT)"),
                  t + "|" + t + " полное|" + inn);
        // The import finds a counterparty by its INN.
        EXPECT_EQ(dm().getClientByINN(inn, false), t);
    }
    EXPECT_EQ(count("S_CLIENT"), int(texts.size()));
    EXPECT_EQ(dialogs.messages, QStringList());
    expectTablesIntact();
}

TEST_F(BadInputTest, BookAndOrganisationCardsStoreQuotedTexts) {
    TfBook& book = *program->fBook;
    TfOrg& org = *program->fOrg;
    for (const QString& t : sqlLookingTexts()) {
        SCOPED_TRACE(t.toStdString());
        whenModal(&book, [&] {
            // Both are stored trimmed.
            typeInto(child<QLineEdit>(&book, "fNAME"), " " + t + " ");
            typeInto(child<QLineEdit>(&book, "fPATENT"), t + " ");
            // Unchecked, the new book does not become the active one, which the check after the
            // loop relies on. The expected text therefore ends in a bar with nothing after it; a
            // NULL in DEFLT would make the whole result NULL.
            child<QCheckBox>(&book, "fDEFAULT")->setChecked(false);
            click(child<QPushButton>(&book, "btnSave"));
        });
        book.openRow(0);
        EXPECT_EQ(scalar("SELECT NAME || '|' || PATENT || '|' || DEFLT FROM S_YEAR WHERE ID=(SELECT max(ID) "
                         "FROM S_YEAR)"),
                  t + "|" + t + "|");

        whenModal(&org, [&] {
            typeInto(child<QPlainTextEdit>(&org, "fName"), t);
            typeInto(child<QPlainTextEdit>(&org, "fAdres"), t + " ул.");
            typeInto(child<QPlainTextEdit>(&org, "fBank"), t);
            // typeInto would replace the line already in the box, so the second one is added by
            // keys: End puts the cursor behind the text, Return opens a new line and keyText types
            // there.
            child<QPlainTextEdit>(&org, "fBank")->setFocus();
            QTest::keyClick(child<QPlainTextEdit>(&org, "fBank"), Qt::Key_End);
            QTest::keyClick(child<QPlainTextEdit>(&org, "fBank"), Qt::Key_Return);
            keyText(child<QPlainTextEdit>(&org, "fBank"), t);
            click(child<QPushButton>(&org, "btnSave"));
        });
        org.showModal();
        // The organisation has a single record that each pass writes over, so the count stays 1.
        // The bank's two lines are stored with "\r\n" between them, though the text box itself
        // parts lines with "\n".
        EXPECT_EQ(scalar("SELECT count(*) || '|' || NAME || '|' || ADRES || '|' || BANK FROM S_ORG"),
                  "1|" + t + "|" + t + " ул.|" + t + "\r\n" + t);
        EXPECT_EQ(dm().orgName().value_or(QString()), "ИП " + t);
    }
    // The books are listed under their names; the active book is still the one of the fixture.
    EXPECT_EQ(dm().activeYearId().value_or(0), bookId);
    EXPECT_EQ(count("S_YEAR"), 1 + int(sqlLookingTexts().size()));
    EXPECT_EQ(dialogs.messages, QStringList());
    expectTablesIntact();
}
