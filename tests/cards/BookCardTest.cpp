/*
 * Opens the book card on a new or stored S_YEAR row, works its fields as a user would, and
 * compares the row before and after. The tests pin down how the year, the patent start date and
 * the opening date drive one another, and that loading a row does not trigger those rules. They
 * also follow the DEFLT mark, where '*' stands for the active book: saving a new active book takes
 * it from the old one, and a refused save must give it back. The main window's label is checked as
 * well, since it shows the active book's name.
 */
#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include "BookOrgFixture.h"
#include "BookRecord.h"
#include "CardWidgets.h"
#include "DataM.h"
#include "TfBook.h"
#include "TfMain.h"

namespace {

// Collects the ten year boxes in line order. The number from bookLine is padded to three digits to
// form the name, so 20 gives fG020.
QStringList lossYearsShown(const TfBook& b) {
    QStringList out;
    for (int i = 0; i < 10; ++i)
        out << QString::number(
            child<QSpinBox>(&b, QStringLiteral("fG%1").arg(bookLine(i), 3, 10, QLatin1Char('0')))->value());
    return out;
}

// The years run backwards from the one before the book: 2031 gives 2030 down to 2021.
QStringList expectedLossYears(int year) {
    QStringList out;
    for (int i = 1; i <= 10; ++i)
        out << QString::number(year - i);
    return out;
}

// Compares the whole text of the labels at any depth below the window, so a label that merely
// contains the name does not count.
bool mainShowsLabel(QWidget* main, const QString& text) {
    for (QLabel* l : main->findChildren<QLabel*>())
        if (l->text() == text) return true;
    return false;
}

} // namespace

class BookCardTest : public BookOrgTest {
protected:
    TfBook& book() { return *program->fBook; }
    // Opens the card on the row `id`, or on a new book when it is 0, and runs `inside` while the
    // card is up.
    void withBook(int id, const std::function<void(TfBook&)>& inside) {
        withModal(
            &book(), [&] { program->fBook->openRow(id); }, [&] { inside(book()); });
    }
    void save() { QTest::mouseClick(child<QPushButton>(&book(), "btnSave"), Qt::LeftButton); }
};

TEST_F(BookCardTest, NewBookGetsItsDefaultsAndFollowsTheYearAndPatentRules) {
    const int old = addBook(2023, true, "Старая");
    withBook(0, [&](TfBook& b) {
        // The expected year is derived from today's date, so the test holds in whichever year it
        // runs.
        const int year = newBookYear(QDate::currentDate());
        EXPECT_EQ(child<QSpinBox>(&b, "fYEAR")->value(), year);
        EXPECT_EQ(dateFieldText(child<QDateEdit>(&b, "fDATE")), firstDayOf(year));
        EXPECT_EQ(lossYearsShown(b), expectedLossYears(year));
        EXPECT_TRUE(child<OptionalDateEdit>(&b, "fDATE_S")->isEmpty());
        EXPECT_TRUE(child<OptionalDateEdit>(&b, "fDATE_E")->isEmpty());
        EXPECT_EQ(child<QLineEdit>(&b, "fNAME")->text(), "КУДИР УСН");
        EXPECT_TRUE(child<QCheckBox>(&b, "fDEFAULT")->isChecked());

        // The user enters another date, then changes the year: the date follows the year.
        child<QDateEdit>(&b, "fDATE")->setDate(QDate(2031, 5, 5));
        // The date just set already lies in 2031, so the result 01.01.2031 shows that a year
        // change resets the date even when it would still fit.
        typeInto(child<QSpinBox>(&b, "fYEAR"), "2031");
        EXPECT_EQ(lossYearsShown(b), expectedLossYears(2031));
        EXPECT_EQ(dateFieldText(child<QDateEdit>(&b, "fDATE")), "01.01.2031");

        // Choosing a patent start date moves the book date to it.
        QTest::mouseClick(child<OptionalDateEdit>(&b, "fDATE_S")->check(), Qt::LeftButton);
        // The check box is ticked first, as an unticked date counts as empty.
        child<OptionalDateEdit>(&b, "fDATE_S")->edit()->setDate(QDate(2031, 3, 15));
        EXPECT_EQ(dateFieldText(child<QDateEdit>(&b, "fDATE")), "15.03.2031");

        // The spaces around the name and the patent number are there to be trimmed; the row below
        // holds both without them.
        typeInto(child<QLineEdit>(&b, "fNAME"), "  Основная  ");
        typeInto(child<QLineEdit>(&b, "fPATENT"), " 7701-24 ");
        typeInto(child<AmountBox>(&b, "fS020"), "1234,56");
        save();
        EXPECT_FALSE(b.isVisible());
    });
    // The loss years went in as shown: G020 is 2031 - 1 and G110 is 2031 - 10. quote() shows that
    // the unset end date is an empty text and not NULL.
    EXPECT_EQ(
        scalar("SELECT NAME || '|' || YEAR || '|' || DATE || '|' || DATE_S || '|' || quote(DATE_E) || '|' || "
               "PATENT || '|' || G020 || '|' || G110 || '|' || S020 || '|' || DEFLT FROM S_YEAR WHERE "
               "YEAR=2031"),
        "Основная|2031|15.03.2031|15.03.2031|''|7701-24|2030|2021|1234.56|*");
    // Saving the new book as active takes the mark from the old one and leaves NULL there.
    EXPECT_EQ(scalar(QString("SELECT quote(DEFLT) FROM S_YEAR WHERE ID=%1").arg(old)), "NULL");
    EXPECT_TRUE(mainShowsLabel(program->fMain.get(), "Основная"));
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(" | ").toStdString();
}

TEST_F(BookCardTest, LoadedBookIsWrittenBackUnchangedAndUncheckedLeavesNoActiveBook) {
    const int id = addBook(2024, true, "Книга");
    // These values disagree with what the card would work out: for 2024 the rules give G020 = 2023
    // and the date 01.01.2024. R1S030 has a third decimal that rounding would lose.
    exec(
        QString("UPDATE S_YEAR SET R1S030=1000.005, G020=2019, S020=10.5, SUBRF='Москва', OKATO='45000000', "
                "DATE='15.02.2024', DATE_S='01.03.2024', DATE_E='31.12.2024', OPB=7, PATENT='77' WHERE ID=%1")
            .arg(id));
    const QString columns = "NAME, YEAR, DATE, R1S030, G020, S020, SUBRF, OKATO, DATE_S, DATE_E, OPB, PATENT";
    // Replacing each comma closes one quote() call and opens the next, giving quote(NAME) || '|'
    // || quote(YEAR) and so on. Quoting keeps NULL, texts and numbers distinct.
    const QString before =
        scalar("SELECT quote(" + QString(columns).replace(", ", ") || '|' || quote(") + ") FROM S_YEAR");
    withBook(id, [&](TfBook& b) {
        // Loaded values are shown as stored, not recomputed by the year rule.
        EXPECT_EQ(child<QSpinBox>(&b, "fG020")->value(), 2019);
        EXPECT_EQ(dateFieldText(child<QDateEdit>(&b, "fDATE")), "15.02.2024");
        EXPECT_EQ(dateFieldText(child<OptionalDateEdit>(&b, "fDATE_S")), "01.03.2024");
        EXPECT_EQ(child<QLineEdit>(&b, "fSUBRF")->text(), "Москва");
        // The field is hidden, yet it must carry the stored text so that a save writes it back.
        EXPECT_FALSE(child<QLineEdit>(&b, "fSUBRF")->isVisible());
        // The click goes near the left edge because the default, the middle of the widget, may lie
        // beyond the caption, where a check box does not react.
        QTest::mouseClick(child<QCheckBox>(&b, "fDEFAULT"), Qt::LeftButton, {},
                          QPoint(6, child<QCheckBox>(&b, "fDEFAULT")->height() / 2));
        save();
    });
    EXPECT_EQ(
        scalar("SELECT quote(" + QString(columns).replace(", ", ") || '|' || quote(") + ") FROM S_YEAR"),
        before);
    // Unticking stores an empty text, unlike the NULL left when another book takes the mark.
    // Either way no book is active.
    EXPECT_EQ(scalar("SELECT quote(DEFLT) FROM S_YEAR"), "''");
    EXPECT_EQ(program->DM->getActiveYearName(), "???");

    // Changing the year of a loaded book recomputes its loss years and its date.
    withBook(id, [&](TfBook& b) {
        typeInto(child<QSpinBox>(&b, "fYEAR"), "2025");
        EXPECT_EQ(lossYearsShown(b), expectedLossYears(2025));
        EXPECT_EQ(dateFieldText(child<QDateEdit>(&b, "fDATE")), "01.01.2025");
    });
}

TEST_F(BookCardTest, RefusedWriteKeepsTheCardOpenAndTheActiveBook) {
    const int old = addBook(2023, true, "Старая");
    // In SQLite, ABORT undoes the failing INSERT alone and leaves the transaction open, so changes
    // made earlier in the save survive unless the save itself rolls back.
    exec("CREATE TRIGGER one_per_year BEFORE INSERT ON S_YEAR WHEN NEW.YEAR = 2030 "
         "BEGIN SELECT RAISE(ABORT, 'книга этого года уже есть'); END;");
    bool open = false;
    withBook(0, [&](TfBook& b) {
        typeInto(child<QSpinBox>(&b, "fYEAR"), "2030");
        save();
        // Taken inside the step, right after the save, while the card's state still reflects the
        // refusal.
        open = b.isVisible();
    });
    EXPECT_TRUE(open);
    // The trigger's text reaches the user as it is, with no prefix.
    EXPECT_EQ(dialogs.messages, QStringList({"книга этого года уже есть"}));
    EXPECT_EQ(scalar("SELECT count(*) FROM S_YEAR"), "1");
    // The mark was cleared inside the refused save and comes back with its roll-back.
    EXPECT_EQ(scalar("SELECT group_concat(ID) FROM S_YEAR WHERE DEFLT='*'"), QString::number(old));
}

TEST_F(BookCardTest, EscClosesWithoutWritingAndRefreshesTheLabel) {
    const int id = addBook(2024, true, "Книга");
    withBook(id, [&](TfBook& b) {
        typeInto(child<QLineEdit>(&b, "fNAME"), "Другая");
        // The typed name has already been taken by the field, since typeInto ends with Tab; Esc
        // must still discard it.
        QTest::keyClick(child<QLineEdit>(&b, "fNAME"), Qt::Key_Escape);
        EXPECT_FALSE(b.isVisible());
    });
    EXPECT_EQ(scalar("SELECT NAME FROM S_YEAR"), "Книга");
    EXPECT_TRUE(mainShowsLabel(program->fMain.get(), "Книга"));
}

TEST_F(BookCardTest, TheOpeningDateCannotBeLeftEmpty) {
    // A book saved without its date by an earlier version opens on 1 January of its year.
    const int id = addBook(2024, true, "Книга");
    exec(QString("UPDATE S_YEAR SET DATE='' WHERE ID=%1").arg(id));
    withBook(id, [&](TfBook& b) {
        EXPECT_EQ(dateFieldText(child<QDateEdit>(&b, "fDATE")), "01.01.2024");
        // Wiping the field leaves a date all the same.
        child<QDateEdit>(&b, "fDATE")->setFocus();
        // Selecting everything and deleting is the user's way to blank the field. The save that
        // follows must still find a date, here 1 January of the book's year.
        QTest::keyClick(child<QDateEdit>(&b, "fDATE"), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(child<QDateEdit>(&b, "fDATE"), Qt::Key_Delete);
        save();
    });
    EXPECT_EQ(scalar(QString("SELECT DATE FROM S_YEAR WHERE ID=%1").arg(id)), "01.01.2024");
}
