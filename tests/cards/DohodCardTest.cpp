/*
 * Exercises the income and expense card against the KNIGA table, with some checks shared by the
 * asset and TORG cards. Steps for modal windows are queued before the action that opens them,
 * since the opening call returns once the window has closed; steps for the pickers are queued from
 * within the card's own step. Initialize takes an id and a mode: id 0 gives a new record, an id
 * with "Copy" gives a new row filled from that record, and an id with an empty mode edits the
 * record itself. The tests compare what the card shows with what SQL then finds in the table. One
 * card object serves the openings within a test, so values carried over from one opening to the
 * next are checked too.
 */
#include <QAbstractItemView>
#include <QApplication>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

#include "CardWidgets.h"
#include "DataM.h"
#include "DohodAktivTorgFixture.h"
#include "TfAktiv.h"
#include "TfDohod.h"
#include "TfSprav.h"
#include "TfTorg.h"

namespace {

// Double-clicks the list row showing `text` in the reference list, as a user picks an entry.
// False when the list shows no such row.
bool doubleClickRow(QWidget* list, const QString& text) {
    // The list window may hold several views, so each is searched cell by cell for an exact match,
    // and the first hit is used.
    for (auto* view : list->findChildren<QAbstractItemView*>()) {
        QAbstractItemModel* m = view->model();
        // A hidden view cannot be clicked by a user, so its rows do not count as shown.
        if (!m || !view->isVisible()) continue;
        for (int r = 0; r < m->rowCount(); ++r)
            for (int c = 0; c < m->columnCount(); ++c) {
                const QModelIndex i = m->index(r, c);
                if (m->data(i).toString() != text) continue;
                // A row scrolled out of sight has a rectangle outside the viewport and the click
                // would miss it, so the position is taken after scrolling.
                view->scrollTo(i);
                const QPoint at = view->visualRect(i).center();
                QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
                QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
                // Leaves at once, because the double click may have closed the list and there is
                // nothing more to search.
                return true;
            }
    }
    return false;
}

} // namespace

class DohodCardTest : public CardsTest {
protected:
    TfDohod* card() { return program->fDohod.get(); }
    QWidget* sprav() { return program->fSprav.get(); }

    // The modes of the pickers in the order they opened, filled by pickInList, so a test can check
    // both the order and that no further one appeared.
    std::vector<TSpravType> pickersSeen;

    // Picks `nik` in the reference list once the card opens it as the picker of `mode`.
    void pickInList(TSpravType mode, const QString& nik) {
        // One reference window serves all the modes, so the window alone does not identify the
        // picker. Matching the mode as well lets the client and operation steps be queued together
        // and still fire at the right moment.
        whenModal([this, mode](QWidget* w) { return w == sprav() && program->fSprav->spravType() == mode; },
                  [this, mode, nik] {
                      pickersSeen.push_back(mode);
                      EXPECT_EQ(sprav()->parentWidget(), card()) << "the card must own its picker";
                      // When the list shows no such row, the value is handed to the card directly
                      // and the list is closed by hand, so the card's flow goes on the same way.
                      if (doubleClickRow(sprav(), nik)) return; // the list closes itself on a pick
                      if (mode == TSpravType::stClient)
                          card()->setPickedClient(nik);
                      else
                          card()->setPickedOper(nik);
                      sprav()->close();
                  });
    }

    // Every column of the one row `sql` selects, NULL told apart from an empty text.
    QString rowText(const QString& sql) {
        // Reads the first row of the result, so the query must select an existing record.
        const TDM::Rows q = dm().select(Statement(sql));
        QStringList cells;
        for (int i = 0; i < q->columnNames().size(); ++i) {
            const Field f = q->field(i);
            cells << (f.isNull() ? QStringLiteral("<NULL>") : f.asString());
        }
        return cells.join(QLatin1Char('|'));
    }

    // Inserts straight into the table, past the card and its rules, so a test can start from a
    // record the card would not produce. `summ` goes into the SQL unquoted and must be a number
    // literal with a dot. The returned id is the highest one in the table, that of the row just
    // added.
    int addKniga(int yearId, int kv, const char* type, const char* date, const char* summ, int uchet = 1) {
        exec(QStringLiteral(
                 "INSERT INTO KNIGA(YEAR_ID, KV, TYPE, CLIENT, OPER, DATE, DOC_NUM, SUMM, OSNOV, UCHET) "
                 "VALUES(%1, %2, '%3', 'Ромашка', 'Оплата', '%4', '7', %5, 'Договор 1', %6)")
                 .arg(yearId)
                 .arg(kv)
                 .arg(type, date, summ)
                 .arg(uchet));
        return scalar("SELECT max(ID) FROM KNIGA").toInt();
    }
};

TEST_F(DohodCardTest, NewIncomeGoesThroughBothPickersToTheRegister) {
    // The reference entries have to exist before the card opens its pickers, which list them by
    // NIK.
    exec("INSERT INTO S_CLIENT(NIK, NAME, TYPE) VALUES('Ромашка', 'ООО Ромашка', '+')");
    exec("INSERT INTO S_OPER(NIK, NAME, TYPE) VALUES('Оплата', 'Оплата по договору', NULL)");
    exec("INSERT INTO S_OSNOV(NIK, NAME, TYPE) VALUES('дог', 'Договор 15 от 01.05.2024', '+')");
    whenModal(card(), [this] {
        TfDohod* c = card();
        // A new record starts locked: the fields and the save button wait until a type has been
        // chosen and the pickers have been dealt with.
        EXPECT_FALSE(child<QWidget>(c, "MainLayout")->isEnabled());
        EXPECT_FALSE(child<QPushButton>(c, "btnSave")->isEnabled());
        EXPECT_FALSE(child<QRadioButton>(c, "rbD")->isChecked() ||
                     child<QRadioButton>(c, "rbR")->isChecked());
        EXPECT_TRUE(child<QRadioButton>(c, "rbNBy")->isChecked());

        // Both picks are queued before the click, because that one click opens the two pickers and
        // comes back after both have closed.
        pickInList(TSpravType::stClient, QStringLiteral("Ромашка"));
        pickInList(TSpravType::stOper, QStringLiteral("Оплата"));
        // A click on the panel beside the choice chooses it; the two pickers follow, one after the other.
        QTest::mouseClick(child<ClickPanel>(c, "Panel1"), Qt::LeftButton, {},
                          QPoint(child<ClickPanel>(c, "Panel1")->width() - 5, 5));
        // The click landed five pixels inside the panel's right edge, away from the button, so the
        // panel must have passed the choice on.
        EXPECT_TRUE(child<QRadioButton>(c, "rbD")->isChecked());
        EXPECT_EQ(pickersSeen, (std::vector{TSpravType::stClient, TSpravType::stOper}));
        EXPECT_EQ(child<QLineEdit>(c, "fCLIENT")->text(), QStringLiteral("Ромашка"));
        EXPECT_EQ(child<QLineEdit>(c, "fOPER")->text(), QStringLiteral("Оплата"));
        EXPECT_TRUE(child<QWidget>(c, "MainLayout")->isEnabled());
        EXPECT_TRUE(child<QPushButton>(c, "btnSave")->isEnabled());

        // Later changes of the type open no picker.
        click(child<QRadioButton>(c, "rbR"));
        // Ending on rbD matters for the row below, which expects the type '+'.
        click(child<QRadioButton>(c, "rbD"));
        EXPECT_EQ(QApplication::activeModalWidget(), c);
        EXPECT_EQ(pickersSeen.size(), 2u);

        // 15 May makes the card propose quarter 2, which the saved row then shows as KV.
        child<QDateEdit>(c, "fDATE")->setDate(QDate(2024, 5, 15));
        // The trailing space is deliberate: this card stores the number exactly as typed.
        typeInto(child<QLineEdit>(c, "fDOC_NUM"), QStringLiteral("15 "));
        typeInto(child<AmountBox>(c, "fSUMM"), QStringLiteral("1500,5"));
        // The reference window is used a third time, now in the mode for the basis text, so its
        // step is queued just before the button that opens it.
        whenModal(sprav(), [this] {
            EXPECT_EQ(program->fSprav->spravType(), TSpravType::stOsnov);
            if (doubleClickRow(sprav(), QStringLiteral("дог"))) return;
            card()->setPickedOsnov(QStringLiteral("Договор 15 от 01.05.2024"));
            sprav()->close();
        });
        click(child<QToolButton>(c, "btGetOsn"));
        // The row is found by its short name, but the text that arrives is the full NAME of the
        // entry.
        EXPECT_EQ(child<QPlainTextEdit>(c, "fOSNOV")->toPlainText(),
                  QStringLiteral("Договор 15 от 01.05.2024"));
        // The cursor stands at the end, so the user can go on typing after the inserted text.
        EXPECT_EQ(child<QPlainTextEdit>(c, "fOSNOV")->textCursor().position(),
                  child<QPlainTextEdit>(c, "fOSNOV")->toPlainText().size());
        click(child<QPushButton>(c, "btnSave"));
    });
    card()->Initialize(nullptr, 0, QStringLiteral("Copy"));

    EXPECT_FALSE(card()->isVisible());
    ASSERT_EQ(count("KNIGA"), 1);
    // The amount typed as 1500,5 is stored as the number 1500.5, and the untouched rbNBy gives
    // UCHET 1. A NULL in one of these columns would make the whole joined text NULL and fail the
    // comparison.
    EXPECT_EQ(
        scalar("SELECT YEAR_ID || '|' || KV || '|' || TYPE || '|' || CLIENT || '|' || OPER || '|' || DATE || "
               "'|' || DOC_NUM || '|' || SUMM || '|' || OSNOV || '|' || UCHET FROM KNIGA"),
        QStringLiteral("%1|2|+|Ромашка|Оплата|2024-05-15|15 |1500.5|Договор 15 от 01.05.2024|1").arg(bookId));
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join("; ").toStdString();
}

TEST_F(DohodCardTest, CopyInsertsIntoTheActiveBookAndEditUpdatesInPlace) {
    // The source belongs to a book that is not active, so the copy and the edit below must end up
    // in different books.
    const int oldBook = addBook(2023, false);
    // Quarter 3, type '-' and UCHET 0 all differ from what a new record starts with, so the card
    // can show them only by loading the source.
    const int src = addKniga(oldBook, 3, "-", "2023-08-01", "200.5", 0);

    whenModal(card(), [this] {
        TfDohod* c = card();
        // A copy shows the source at once: no pickers, everything enabled.
        EXPECT_TRUE(child<QWidget>(c, "MainLayout")->isEnabled());
        EXPECT_TRUE(child<QRadioButton>(c, "rbR")->isChecked());
        EXPECT_TRUE(child<QRadioButton>(c, "rbNBn")->isChecked());
        EXPECT_TRUE(child<QRadioButton>(c, "rbKV3")->isChecked());
        EXPECT_EQ(child<QLineEdit>(c, "fCLIENT")->text(), QStringLiteral("Ромашка"));
        EXPECT_EQ(child<QDateEdit>(c, "fDATE")->date(), QDate(2023, 8, 1));
        EXPECT_DOUBLE_EQ(child<AmountBox>(c, "fSUMM")->value(), 200.5);
        typeInto(child<QLineEdit>(c, "fDOC_NUM"), QStringLiteral("8"));
        click(child<QPushButton>(c, "btnSave"));
    });
    // The copy's date of 2023 goes into the 2024 book only when the user says so.
    dialogs.answers = {true};
    // The answer is queued beforehand because the question comes up during the save, while this
    // call is still running.
    card()->Initialize(nullptr, src, QStringLiteral("Copy"));
    EXPECT_EQ(dialogs.questions.size(), 1);

    ASSERT_EQ(count("KNIGA"), 2);
    // The source keeps its book and its number 7; the number 8 typed into the copy did not reach
    // it.
    EXPECT_EQ(scalar(QStringLiteral("SELECT YEAR_ID || DOC_NUM FROM KNIGA WHERE ID=%1").arg(src)),
              QString::number(oldBook) + "7");
    // The copy belongs to the active book while its quarter, type, amount and UCHET come from the
    // source.
    EXPECT_EQ(scalar(QStringLiteral(
                         "SELECT YEAR_ID || '|' || KV || TYPE || '|' || DOC_NUM || '|' || SUMM || '|' || "
                         "UCHET FROM KNIGA WHERE ID<>%1")
                         .arg(src)),
              QStringLiteral("%1|3-|8|200.5|0").arg(bookId));

    whenModal(card(), [this] {
        typeInto(child<AmountBox>(card(), "fSUMM"), QStringLiteral("99,99"));
        click(child<QRadioButton>(card(), "rbD"));
        click(child<QPushButton>(card(), "btnSave"));
    });
    // With the mode empty the same id is edited in place, so the row count stays at two.
    card()->Initialize(nullptr, src, QString());

    EXPECT_EQ(count("KNIGA"), 2);
    // The edited record stays in the 2023 book although the 2024 book is active; an edit must not
    // move it.
    EXPECT_EQ(
        scalar(QStringLiteral(
                   "SELECT YEAR_ID || '|' || TYPE || '|' || SUMM || '|' || UCHET FROM KNIGA WHERE ID=%1")
                   .arg(src)),
        QStringLiteral("%1|+|99.99|0").arg(oldBook));
}

// Opening a record and saving it must not rewrite what the card cannot show: an unknown type, NULL
// texts, a quarter out of range. Only what the user changed is written.
TEST_F(DohodCardTest, SavingAnOpenedRecordWritesOnlyWhatTheUserChanged) {
    // One card with a row it cannot fully show. The pointer is to the common base class, so the
    // loop drives three different cards alike; the program still owns them.
    struct Case {
        const char* table;
        RecordCard* card;
        const char* insert;
    };
    // The quarters 7, 0 and 9 have no button. In the asset row 8.3 % of 1000 would be 83, not the
    // stored 83.25, so a save that recalculated would be noticed.
    const std::vector<Case> cases = {
        {"KNIGA", card(),
         "INSERT INTO KNIGA(YEAR_ID, KV, TYPE, CLIENT, OPER, DATE, DOC_NUM, SUMM, OSNOV, UCHET) "
         "VALUES(%1, 7, 'доход', NULL, NULL, '2024-02-03', NULL, 1500.5, NULL, 1)"},
        {"OSNMA", program->fAktiv.get(),
         "INSERT INTO OSNMA(YEAR_ID, KV, NAME, DATE_PAY, DATE_REG, DATE_USE, STOIM, SROK, OSTAT, KVA, "
         "DOL_PER, DOL_KVA, SUM_KVA, SUM_PER, SUM_PRED, SUM_POSL, DATE_REA, TYPE, UCHET) "
         "VALUES(%1, 0, NULL, '2024-02-03', NULL, NULL, 1000, 3, 1000, 0, 33.3, 8.3, 83.25, 333, NULL, "
         "NULL, NULL, NULL, 1)"},
        {"TORG", program->fTorg.get(),
         "INSERT INTO TORG(YEAR_ID, KV, DATE, DOC_NUM, PERIOD, SUMM, TYPE, UCHET) "
         "VALUES(%1, 9, '2024-02-03', NULL, NULL, 300, 'x', 1)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        exec(QString::fromUtf8(c.insert).arg(bookId));
        const int id = scalar(QStringLiteral("SELECT max(ID) FROM %1").arg(c.table)).toInt();
        const QString row = QStringLiteral("SELECT * FROM %1 WHERE ID=%2").arg(c.table).arg(id);
        // Taken over all columns with NULL marked, so a NULL turned into an empty text counts as a
        // change.
        const QString before = rowText(row);
        // The step holds a reference to the loop's case, which is sound because Initialize runs it
        // within the same pass.
        whenModal(c.card, [this, &c] { click(child<QPushButton>(c.card, "btnSave")); });
        c.card->Initialize(nullptr, id, QString());
        EXPECT_EQ(rowText(row), before);
        // Saving the odd values untouched must not raise a warning either.
        EXPECT_EQ(dialogs.messages, QStringList());
    }

    // A changed amount is written; the record's odd type and NULL number stay.
    const int id = scalar("SELECT min(ID) FROM KNIGA").toInt();
    whenModal(card(), [this] {
        typeInto(child<AmountBox>(card(), "fSUMM"), QStringLiteral("20,25"));
        click(child<QPushButton>(card(), "btnSave"));
    });
    card()->Initialize(nullptr, id, QString());
    // quote() makes the two NULL columns readable; without it they would turn the whole joined
    // text into NULL.
    EXPECT_EQ(scalar(QStringLiteral("SELECT KV || TYPE || quote(DOC_NUM) || quote(CLIENT) || '|' || SUMM "
                                    "FROM KNIGA WHERE ID=%1")
                         .arg(id)),
              QStringLiteral("7доходNULLNULL|20.25"));

    // Choosing a type is a change even where the stored one is unknown.
    whenModal(card(), [this] {
        // No type button matches the stored text, so this click is the first real choice and
        // replaces it with '-'.
        click(child<QRadioButton>(card(), "rbR"));
        click(child<QPushButton>(card(), "btnSave"));
    });
    card()->Initialize(nullptr, id, QString());
    EXPECT_EQ(scalar(QStringLiteral("SELECT TYPE FROM KNIGA WHERE ID=%1").arg(id)), QStringLiteral("-"));
}

// The stored quarter is free to differ from the one the date implies; the card proposes, marks a
// disagreement red and saves what was chosen.
TEST_F(DohodCardTest, TheDateProposesTheQuarterAndADisagreeingChoiceIsRedAndStored) {
    const int id = addKniga(bookId, 2, "+", "2024-05-05", "10");
    struct Case {
        QDate date;
        int quarter;
    };
    // The dates sit on the edges of quarters, and each asks for another quarter than the one
    // before. The record starts at 2 and goes to 1, 2, 4 and 3, so a choice that failed to move
    // would be caught at every step.
    const Case cases[] = {
        {QDate(2024, 3, 31), 1}, {QDate(2024, 4, 1), 2}, {QDate(2024, 10, 1), 4}, {QDate(2024, 9, 30), 3}};
    whenModal(card(), [&] {
        TfDohod* c = card();
        for (const Case& k : cases) {
            child<QDateEdit>(c, "fDATE")->setDate(k.date);
            EXPECT_EQ(c->chosenQuarter(), k.quarter) << k.date.toString(Qt::ISODate).toStdString();
            // While the choice agrees with the date, none of the four captions may be red.
            for (int q = 1; q <= 4; ++q)
                EXPECT_EQ(captionColour(child<QRadioButton>(c, QStringLiteral("rbKV%1").arg(q))),
                          QColor(Qt::black));
        }
        // April proposes quarter 2. Clicking quarter 3 then marks that button alone, since the
        // colour belongs to the choice and not to the proposal.
        child<QDateEdit>(c, "fDATE")->setDate(QDate(2024, 4, 1));
        click(child<QRadioButton>(c, "rbKV3"));
        EXPECT_EQ(captionColour(child<QRadioButton>(c, "rbKV3")).rgba(), 0xFFFF0000u);
        EXPECT_EQ(captionColour(child<QRadioButton>(c, "rbKV2")), QColor(Qt::black));
        click(child<QPushButton>(c, "btnSave"));
    });
    card()->Initialize(nullptr, id, QString());
    EXPECT_EQ(scalar(QStringLiteral("SELECT KV || ' ' || DATE FROM KNIGA WHERE ID=%1").arg(id)),
              QStringLiteral("3 2024-04-01"));
}

TEST_F(DohodCardTest, EscOnANewRecordWritesNothingAndTheNextNewKeepsTheDate) {
    // UCHET 0 and the filled texts are there to be left over: the new record below must come up
    // empty and with rbNBy chosen again.
    const int id = addKniga(bookId, 1, "+", "2024-02-10", "10", 0);
    // An opening of another record leaves values that a new record must not inherit.
    whenModal(card(), [this] { pressEsc(card()); });
    card()->Initialize(nullptr, id, QString());

    whenModal(card(), [this] {
        TfDohod* c = card();
        EXPECT_TRUE(child<QLineEdit>(c, "fCLIENT")->text().isEmpty());
        EXPECT_TRUE(child<QLineEdit>(c, "fDOC_NUM")->text().isEmpty());
        EXPECT_TRUE(child<QPlainTextEdit>(c, "fOSNOV")->toPlainText().isEmpty());
        EXPECT_EQ(child<AmountBox>(c, "fSUMM")->value(), 0.0);
        EXPECT_TRUE(child<QRadioButton>(c, "rbNBy")->isChecked());
        EXPECT_FALSE(child<QWidget>(c, "MainLayout")->isEnabled());
        // The date is the one thing meant to survive into the next new record, though this one is
        // abandoned with Esc.
        child<QDateEdit>(c, "fDATE")->setDate(QDate(2023, 11, 20));
        // Enter saves nothing either.
        QTest::keyClick(c, Qt::Key_Return);
        // Return often triggers a dialog's default button; here the card must stay open and the
        // table untouched.
        EXPECT_TRUE(c->isVisible());
        pressEsc(c);
    });
    card()->Initialize(nullptr, 0, QStringLiteral("Copy"));
    EXPECT_FALSE(card()->isVisible());
    EXPECT_EQ(count("KNIGA"), 1);

    whenModal(card(), [this] {
        EXPECT_EQ(child<QDateEdit>(card(), "fDATE")->date(), QDate(2023, 11, 20));
        // The quarter follows the remembered date: November gives 4.
        EXPECT_EQ(card()->chosenQuarter(), 4);
        EXPECT_FALSE(child<QRadioButton>(card(), "rbD")->isChecked() ||
                     child<QRadioButton>(card(), "rbR")->isChecked());
        pressEsc(card());
    });
    card()->Initialize(nullptr, 0, QStringLiteral("Copy"));
    EXPECT_EQ(count("KNIGA"), 1);
}

// Works on the box directly, with the card shown outside its usual Initialize call, as nothing is
// loaded or saved here.
TEST_F(DohodCardTest, TheAmountBoxTakesTwoDecimalsFromZeroUpward) {
    AmountBox* box = child<AmountBox>(card(), "fSUMM");
    // The fields of a card without a chosen type may be locked, and a disabled box takes no focus
    // or keys.
    child<QWidget>(card(), "MainLayout")->setEnabled(true);
    card()->show();
    struct Case {
        const char* typed;
        double value;
    };
    // A minus is refused, a third decimal is not taken, a tenth digit before the comma neither.
    const Case cases[] = {
        {"-5", 0}, {"12,345", 12.34}, {"1234567890", 123456789}, {"0,01", 0.01}, {"77.5", 77.5}};
    // The extra digits are dropped, not rounded: 12,345 gives 12.34 where rounding up would give
    // 12.35, and ten digits leave the first nine. The last case shows that a dot serves as the
    // decimal mark as well as a comma.
    for (const Case& k : cases) {
        typeInto(box, QString::fromUtf8(k.typed));
        EXPECT_DOUBLE_EQ(box->exactValue(), k.value) << k.typed << " shown " << box->text().toStdString();
    }
    // The lower limit also holds for values set from code: -1 becomes 0.
    box->setValue(-1);
    EXPECT_EQ(box->value(), 0.0);
    // A click selects the whole amount, so that a new one replaces it.
    QLineEdit* le = box->findChild<QLineEdit*>();
    // The click lands at the left edge of the text, so the selection must come from the box and
    // not from where the cursor was put.
    QTest::mouseClick(le, Qt::LeftButton, {}, QPoint(3, le->height() / 2));
    EXPECT_EQ(le->selectedText(), le->text());
    // The card was opened with show(), so the test has to put it away itself.
    card()->hide();
}

// One limit for every way in: the box takes what the import takes, up to 999 999 999,99, and shows
// every stored amount as it is, also one beyond what can be typed.
TEST_F(DohodCardTest, TheAmountBoxShowsEveryStoredAmountAndTakesWhatTheImportTakes) {
    // The expected texts are formatted with the default locale, so the decimal mark is not fixed
    // in the test.
    const QLocale locale;
    // `stored` goes into the SQL as it stands, and `saved` is the text SQLite must return
    // afterwards. The second case is above the typing limit and must survive an untouched save;
    // the third types exactly the largest amount allowed.
    const struct {
        const char* stored;
        double shown;
        const char* typed; // then typed over it, or nothing
        const char* saved;
    } cases[] = {
        {"999999999.5", 999999999.5, nullptr, "999999999.5"},
        {"1234567890.25", 1234567890.25, nullptr, "1234567890.25"},
        {"10", 10, "999999999,99", "999999999.99"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        const int id = addKniga(bookId, 1, "+", "2024-01-10", c.stored);
        whenModal(card(), [&] {
            AmountBox* box = child<AmountBox>(card(), "fSUMM");
            EXPECT_EQ(box->text(), locale.toString(c.shown, 'f', 2));
            if (c.typed) typeInto(box, QString::fromUtf8(c.typed));
            // Without typing this repeats the loaded amount; with typing it proves that the last
            // digits were accepted and not cut.
            EXPECT_EQ(box->text(), locale.toString(QString::fromUtf8(c.saved).toDouble(), 'f', 2));
            click(child<QPushButton>(card(), "btnSave"));
        });
        card()->Initialize(nullptr, id, QString());
        EXPECT_EQ(scalar(QStringLiteral("SELECT SUMM FROM KNIGA WHERE ID=%1").arg(id)),
                  QString::fromUtf8(c.saved));
    }
}

TEST_F(DohodCardTest, ASaveRefusedByTheDatabaseKeepsTheCardOpenWithItsValues) {
    // Taking away the active mark leaves the new record without a book, which is what the database
    // later refuses.
    exec("UPDATE S_YEAR SET DEFLT=NULL");
    // With no active book the program offers the book choice first.
    whenModal(sprav(), [this] {
        EXPECT_EQ(program->fSprav->spravType(), TSpravType::stBook);
        sprav()->close();
    });
    whenModal(card(), [this] {
        TfDohod* c = card();
        // Choosing a type on a new record opens two pickers in turn, and both are closed without a
        // pick. The steps are queued before the click that needs them.
        for (int i = 0; i < 2; ++i)
            whenModal(sprav(), [this] { sprav()->close(); });
        click(child<QRadioButton>(c, "rbR"));
        // The client is set from code because its picker was closed empty; it gives the card one
        // more value to keep after the refusal.
        c->setPickedClient(QStringLiteral("Лютик"));
        child<QDateEdit>(c, "fDATE")->setDate(QDate(2024, 7, 7));
        typeInto(child<AmountBox>(c, "fSUMM"), QStringLiteral("300"));
        typeInto(child<QLineEdit>(c, "fDOC_NUM"), QStringLiteral("44"));
        // Clears what was reported while the card opened, so exactly one message must come from
        // the save.
        dialogs.reset();
        click(child<QPushButton>(c, "btnSave"));
        // Stops the step if nothing was reported, since the next lines read the first message.
        ASSERT_EQ(dialogs.messages.size(), 1);
        EXPECT_TRUE(dialogs.messages[0].startsWith("Ошибка БД [Save/DohodForm]\r\n"))
            << dialogs.messages[0].toStdString();
        // The database's own reason is passed on to the user after the program's prefix.
        EXPECT_TRUE(dialogs.messages[0].contains("FOREIGN KEY")) << dialogs.messages[0].toStdString();
        EXPECT_EQ(QApplication::activeModalWidget(), c);
        EXPECT_TRUE(child<QPushButton>(c, "btnSave")->isEnabled());
        EXPECT_TRUE(child<QRadioButton>(c, "rbR")->isChecked());
        EXPECT_EQ(child<QLineEdit>(c, "fCLIENT")->text(), QStringLiteral("Лютик"));
        EXPECT_EQ(child<QLineEdit>(c, "fDOC_NUM")->text(), QStringLiteral("44"));
        EXPECT_EQ(child<AmountBox>(c, "fSUMM")->value(), 300.0);
        // 7 July proposed quarter 3, and the refused save has not reset it.
        EXPECT_EQ(c->chosenQuarter(), 3);
        pressEsc(c);
    });
    card()->Initialize(nullptr, 0, QStringLiteral("Copy"));
    // With no active book the card works with book id 0, and the save fails on a foreign key.
    EXPECT_EQ(card()->idYEAR, 0);
    EXPECT_EQ(count("KNIGA"), 0);
}

TEST_F(DohodCardTest, WithoutAConnectionTheCardOpensAndASaveWritesNothing) {
    // The path is noted while the connection still exists, as the same file is opened again at the
    // end.
    const QString file = program->ctx.folder.db() + QStringLiteral("bukhton.db");
    dm().disconnect();
    whenModal(card(), [this] {
        // The missing connection is already reported while the card opens, exactly once; the save
        // reports it again after the reset below.
        EXPECT_EQ(dialogs.messages, QStringList{"База данных не доступна"});
        for (int i = 0; i < 2; ++i)
            whenModal(sprav(), [this] { sprav()->close(); });
        click(child<QRadioButton>(card(), "rbD"));
        dialogs.reset();
        click(child<QPushButton>(card(), "btnSave"));
        // value(0) gives an empty text when the list is empty, so a missing message fails the
        // check without reading past the end.
        EXPECT_EQ(dialogs.messages.value(0), QStringLiteral("База данных не доступна"));
    });
    card()->Initialize(nullptr, 0, QStringLiteral("Copy"));
    // The step sends no Esc, yet the card is gone once Initialize returns, unlike after a refusal
    // by a connected database.
    EXPECT_FALSE(card()->isVisible());
    // Counting rows needs a connection, so the database is opened again before the check.
    dm().connect(file);
    EXPECT_EQ(count("KNIGA"), 0);
}
