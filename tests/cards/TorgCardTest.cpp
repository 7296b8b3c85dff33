/*
 * Drives the TfTorg card and checks the rows it writes to TORG. Each test first registers a
 * callback with whenModal and then calls Initialize, which opens the card; the callback must save
 * or press Esc to close it, and the table is read afterwards. Id 0 with "Copy" opens a new record,
 * a real id with "Copy" duplicates that record, and a real id with an empty mode edits it. New
 * rows go into the active 2024 book, bookId.
 */
#include <QApplication>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "CardWidgets.h"
#include "DohodAktivTorgFixture.h"
#include "TfSprav.h"
#include "TfTorg.h"

class TorgCardTest : public CardsTest {
protected:
    // Returns a plain pointer; fTorg keeps ownership, so callers must not delete it.
    TfTorg* card() { return program->fTorg.get(); }
    // Plants a row without going through the card. `summ` is text placed unquoted into the SQL, so
    // it arrives as the number written, for example 100.125. PERIOD and DOC_NUM are the same for
    // every row.
    int addTorg(int yearId, int kv, const char* date, const char* summ, int uchet) {
        exec(QStringLiteral("INSERT INTO TORG(YEAR_ID, KV, TYPE, PERIOD, DATE, DOC_NUM, SUMM, UCHET) "
                            "VALUES(%1, %2, '-', '2 кв. 2023', '%3', '55', %4, %5)")
                 .arg(yearId)
                 .arg(kv)
                 .arg(date, summ)
                 .arg(uchet));
        // IDs ascend, so the largest belongs to the row just inserted.
        return scalar("SELECT max(ID) FROM TORG").toInt();
    }
    // Flattens one record into text so that a single comparison covers eight columns. A NULL in
    // one of them makes the whole result NULL in SQLite. `where` should match one row.
    QString row(const QString& where) {
        return scalar(
            "SELECT YEAR_ID || '|' || KV || '|' || TYPE || '|' || PERIOD || '|' || DATE || '|' || DOC_NUM || "
            "'|' || SUMM || '|' || UCHET FROM TORG WHERE " +
            where);
    }
};

TEST_F(TorgCardTest, TwoNewPaymentsInARowKeepTheDateAndThePeriod) {
    whenModal(card(), [this] {
        TfTorg* c = card();
        // Setting the date also chooses the quarter: no quarter button is clicked in this test,
        // yet both rows are stored with KV 1.
        child<QDateEdit>(c, "fDATE")->setDate(QDate(2024, 2, 15));
        typeInto(child<QLineEdit>(c, "fDOC_NUM"), QStringLiteral("12"));
        typeInto(child<QLineEdit>(c, "fPERIOD"), QStringLiteral(" 1 кв. 2024"));
        typeInto(child<AmountBox>(c, "fSUMM"), QStringLiteral("1500,25"));
        // rbNBn is stored as UCHET 0. The second card leaves the default rbNBy, which gives 1.
        click(child<QRadioButton>(c, "rbNBn"));
        click(child<QPushButton>(c, "btnSave"));
    });
    card()->Initialize(nullptr, 0, QStringLiteral("Copy"));
    whenModal(card(), [this] {
        TfTorg* c = card();
        EXPECT_EQ(child<QDateEdit>(c, "fDATE")->date(), QDate(2024, 2, 15));
        EXPECT_EQ(child<QLineEdit>(c, "fPERIOD")->text(), QStringLiteral(" 1 кв. 2024"));
        // Only the date and the period carry over; number, amount and the UCHET choice start
        // afresh.
        EXPECT_TRUE(child<QLineEdit>(c, "fDOC_NUM")->text().isEmpty());
        EXPECT_EQ(child<AmountBox>(c, "fSUMM")->value(), 0.0);
        EXPECT_TRUE(child<QRadioButton>(c, "rbNBy")->isChecked());
        EXPECT_TRUE(child<QRadioButton>(c, "rbKV1")->isChecked());
        typeInto(child<QLineEdit>(c, "fDOC_NUM"), QStringLiteral("13"));
        typeInto(child<AmountBox>(c, "fSUMM"), QStringLiteral("200"));
        click(child<QPushButton>(c, "btnSave"));
    });
    card()->Initialize(nullptr, 0, QStringLiteral("Copy"));

    ASSERT_EQ(count("TORG"), 2);
    // The period keeps its leading blank, and the amount typed with a comma is stored as 1500.25.
    EXPECT_EQ(row("DOC_NUM='12'"), QStringLiteral("%1|1|-| 1 кв. 2024|2024-02-15|12|1500.25|0").arg(bookId));
    EXPECT_EQ(row("DOC_NUM='13'"), QStringLiteral("%1|1|-| 1 кв. 2024|2024-02-15|13|200|1").arg(bookId));
}

TEST_F(TorgCardTest, CopyGoesIntoTheActiveBookAndAnUnchangedEditWritesTheSameValues) {
    // Added as not active, so bookId remains the book that receives the copy.
    const int oldBook = addBook(2023, false);
    const int src = addTorg(oldBook, 2, "2023-06-30", "100.125", 0);
    const QString source = row(QStringLiteral("ID=%1").arg(src));

    whenModal(card(), [this] {
        // The box shows two decimals while the record holds three. The copy must still be stored
        // as 100.125, so the save cannot simply take the displayed text, which would give 100.13.
        EXPECT_EQ(child<AmountBox>(card(), "fSUMM")->text(), QStringLiteral("100,13"));
        EXPECT_TRUE(child<QRadioButton>(card(), "rbNBn")->isChecked());
        click(child<QPushButton>(card(), "btnSave"));
    });
    // The copy's date of 2023 goes into the 2024 book only when the user says so.
    dialogs.answers = {true};
    card()->Initialize(nullptr, src, QStringLiteral("Copy"));
    EXPECT_EQ(dialogs.questions.size(), 1);
    ASSERT_EQ(count("TORG"), 2);
    EXPECT_EQ(row(QStringLiteral("ID=%1").arg(src)), source);
    // All values match the source except YEAR_ID, which is now the active book. With two rows in
    // the table, "not the source" means the copy.
    EXPECT_EQ(row(QStringLiteral("ID<>%1").arg(src)),
              QStringLiteral("%1|2|-|2 кв. 2023|2023-06-30|55|100.125|0").arg(bookId));

    // Editing the copy without a change writes its values back as they were.
    const int copy = scalar("SELECT max(ID) FROM TORG").toInt();
    const QString copied = row(QStringLiteral("ID=%1").arg(copy));
    // A save with no edits at all: the count stays at 2 and the third decimal survives once more.
    whenModal(card(), [this] { click(child<QPushButton>(card(), "btnSave")); });
    dialogs.answers = {true}; // its date is still of 2023
    card()->Initialize(nullptr, copy, QString());
    EXPECT_EQ(count("TORG"), 2);
    EXPECT_EQ(row(QStringLiteral("ID=%1").arg(copy)), copied);
}

TEST_F(TorgCardTest, EveryQuarterThatDisagreesWithTheDateIsRed) {
    whenModal(card(), [this] {
        TfTorg* c = card();
        child<QDateEdit>(c, "fDATE")->setDate(QDate(2024, 2, 15));
        for (int chosen = 1; chosen <= 4; ++chosen) {
            click(child<QRadioButton>(c, QStringLiteral("rbKV%1").arg(chosen)));
            // With a February date quarter 1 is right. Choosing 3 must therefore turn caption 3
            // red and leave 1, 2 and 4 black, while choosing 1 leaves all four black. The colours
            // are compared as opaque ARGB values.
            for (int q = 1; q <= 4; ++q)
                EXPECT_EQ(captionColour(child<QRadioButton>(c, QStringLiteral("rbKV%1").arg(q))).rgba(),
                          q == chosen && chosen != 1 ? 0xFFFF0000u : 0xFF000000u)
                    << "chosen " << chosen << ", caption " << q;
        }
        // A new date proposes its own quarter again, and the red goes.
        child<QDateEdit>(c, "fDATE")->setDate(QDate(2024, 11, 1));
        // The loop ends with quarter 4 chosen and red against February. November belongs to
        // quarter 4, so the same caption must now be black.
        EXPECT_EQ(c->chosenQuarter(), 4);
        EXPECT_EQ(captionColour(child<QRadioButton>(c, "rbKV4")), QColor(Qt::black));
        // Esc from inside a field closes the card as well.
        child<QLineEdit>(c, "fPERIOD")->setFocus();
        pressEsc(child<QLineEdit>(c, "fPERIOD"));
    });
    card()->Initialize(nullptr, 0, QStringLiteral("Copy"));
    EXPECT_EQ(count("TORG"), 0);
}

TEST_F(TorgCardTest, ASaveRefusedByTheDatabaseKeepsTheCardOpen) {
    // Leaves no book active, so the new payment has none to belong to and the write fails.
    exec("UPDATE S_YEAR SET DEFLT=NULL");
    // The fSprav window can come up modally in this state; it is closed at once so that the test
    // can go on to the card.
    whenModal(program->fSprav.get(), [this] { program->fSprav.get()->close(); });
    whenModal(card(), [this] {
        TfTorg* c = card();
        typeInto(child<QLineEdit>(c, "fPERIOD"), QStringLiteral("3 кв."));
        // Drops whatever was reported while opening, so the count below covers the save alone.
        dialogs.reset();
        click(child<QPushButton>(c, "btnSave"));
        ASSERT_EQ(dialogs.messages.size(), 1);
        EXPECT_TRUE(dialogs.messages[0].startsWith("Ошибка БД [Save/TorgForm]\r\n"))
            << dialogs.messages[0].toStdString();
        EXPECT_EQ(QApplication::activeModalWidget(), c);
        EXPECT_EQ(child<QLineEdit>(c, "fPERIOD")->text(), QStringLiteral("3 кв."));
        // The refused save left the card open, so it has to be closed here for Initialize to
        // return.
        pressEsc(c);
    });
    card()->Initialize(nullptr, 0, QStringLiteral("Copy"));
    EXPECT_EQ(count("TORG"), 0);
}

TEST_F(TorgCardTest, ClickIntoTheDateAndTabIntoTheQuarterLandWhereTheUserExpects) {
    whenModal(card(), [this] {
        TfTorg* c = card();
        child<QDateEdit>(c, "fDATE")->setDate(QDate(2024, 2, 15));
        // A click on the month selects it; the digits typed then replace it.
        auto* line = child<QDateEdit>(c, "fDATE")->findChild<QLineEdit*>();
        ASSERT_NE(line, nullptr);
        const int y = line->height() / 2;
        int x = 0;
        // Looks for a pixel whose caret position is 4. In "15.02.2024" that lies between the 0 and
        // the 2 of the month, so the click falls well inside that section.
        while (x < line->width() && line->cursorPositionAt(QPoint(x, y)) != 4)
            ++x;
        // Reaching the full width would mean that no pixel gave that position.
        ASSERT_LT(x, line->width());
        QTest::mouseClick(line, Qt::LeftButton, {}, QPoint(x, y));
        // Polled, because the selection may be made only after the click has returned.
        QTRY_COMPARE(line->selectedText(), QStringLiteral("02"));
        QTest::keyClicks(line, "08");
        // Day and year stay as they were. August is in the third quarter, so the choice moves from
        // rbKV1 to rbKV3.
        EXPECT_EQ(child<QDateEdit>(c, "fDATE")->date(), QDate(2024, 8, 15));
        EXPECT_TRUE(child<QRadioButton>(c, "rbKV3")->isChecked());

        // Tab from the control before the quarter choice lands on the chosen quarter, the next Tab
        // leaves the choice.
        QWidget* before = child<QRadioButton>(c, "rbKV1")->previousInFocusChain();
        // Walks back to the nearest control that Tab can really stop at, passing over hidden and
        // disabled ones and all radio buttons, so that one Tab from there enters the quarter
        // group.
        while (before && (!(before->focusPolicy() & Qt::TabFocus) || !before->isVisibleTo(c) ||
                          !before->isEnabled() || qobject_cast<QRadioButton*>(before)))
            before = before->previousInFocusChain();
        ASSERT_NE(before, nullptr);
        before->setFocus();
        QTest::keyClick(before, Qt::Key_Tab);
        // Focus lands on the checked button, not on rbKV1, the first of the group.
        EXPECT_EQ(c->focusWidget(), child<QRadioButton>(c, "rbKV3"));
        QTest::keyClick(child<QRadioButton>(c, "rbKV3"), Qt::Key_Tab);
        EXPECT_FALSE(qobject_cast<QRadioButton*>(c->focusWidget()))
            << c->focusWidget()->objectName().toStdString();
        pressEsc(c);
    });
    card()->Initialize(nullptr, 0, QStringLiteral("Copy"));
}
