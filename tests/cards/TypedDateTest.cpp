/*
 * Types dates into the cards key by key and checks which date the field understands, what it does
 * with text that is no date, and when a card asks before storing a date outside its book's year.
 * typeDate enters the field by Tab, types and leaves by Tab; a save click then writes the record
 * or is held up by a message or question. Answers are queued in `dialogs` before the save that
 * needs them. As the cards are modal, table checks meant for the finished record come after
 * Initialize or openRow.
 */
#include <QApplication>
#include <QClipboard>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "CardWidgets.h"
#include "DohodAktivTorgFixture.h"
#include "RecordCard.h"
#include "TfAktiv.h"
#include "TfBook.h"
#include "TfDohod.h"
#include "TfTorg.h"
#include "TfVznos.h"

namespace {

// Tabs into the date as a user does (the day is selected), types `text` key by key and tabs out.
void typeDate(QDateEdit* date, const char* text) {
    date->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(date, QString::fromLatin1(text));
    QTest::keyClick(date, Qt::Key_Tab);
}

} // namespace

class TypedDateTest : public CardsTest {};

TEST_F(TypedDateTest, DatesTypedAsPeopleTypeThemAreTheDatesMeant) {
    // Parts left out come from the date already in the field, 18.12.2024: "7" gives 7 December and
    // "7.3" gives 7 March of 2024. Eight digits without separators split as two, two and four, and
    // a two-digit year 24 means 2024.
    const struct {
        const char* typed;
        QDate meant;
    } cases[] = {
        {"5.6.2024", {2024, 6, 5}},   {"05.06.2024", {2024, 6, 5}}, {"5.6.24", {2024, 6, 5}},
        {"05.06.24", {2024, 6, 5}},   {"05062024", {2024, 6, 5}},   {"5/6/2024", {2024, 6, 5}},
        {"31.1.2024", {2024, 1, 31}}, {"1.12.2024", {2024, 12, 1}}, {"7", {2024, 12, 7}},
        {"7.3", {2024, 3, 7}},
    };
    TfVznos* card = program->fVznos.get();
    whenModal(card, [&] {
        auto* date = child<QDateEdit>(card, "fDATE");
        for (const auto& c : cases) {
            // Set again for each case, since a short entry takes its missing month or year from
            // here and not from the case before.
            date->setDate(QDate(2024, 12, 18));
            typeDate(date, c.typed);
            EXPECT_EQ(date->date(), c.meant) << c.typed;
            // Whatever way it was typed, the text is rewritten in the full form, so "5.6.24" shows
            // as 05.06.2024.
            EXPECT_EQ(date->text(), c.meant.toString(QStringLiteral("dd.MM.yyyy"))) << c.typed;
        }
        // Pasted whole over the selected day.
        QApplication::clipboard()->setText(QStringLiteral(" 05.06.2024 "));
        date->setDate(QDate(2024, 12, 18));
        date->setFocus(Qt::TabFocusReason);
        QTest::keyClick(date, Qt::Key_V, Qt::ControlModifier);
        // Read without leaving the field: the paste alone sets the date, and the blanks around it
        // are ignored.
        EXPECT_EQ(date->date(), QDate(2024, 6, 5));

        typeDate(date, "5.6.2024");
        typeInto(child<QLineEdit>(card, "fDOC_NUM"), QStringLiteral("77"));
        typeInto(child<AmountBox>(card, "fOPS"), QStringLiteral("1000"));
        click(child<QPushButton>(card, "btnSave"));
    });
    card->Initialize(nullptr, 0, QStringLiteral("Copy"));
    // June falls in the second quarter, so KV follows the typed date without a click on a quarter.
    EXPECT_EQ(scalar("SELECT DATE || '|' || KV FROM OPS"), QStringLiteral("2024-06-05|2"));
    EXPECT_TRUE(dialogs.questions.isEmpty()) << dialogs.questions.join('\n').toStdString();
}

TEST_F(TypedDateTest, ATextThatIsNoDateIsShownAndRefusedNotTurnedIntoAnotherDate) {
    TfVznos* card = program->fVznos.get();
    whenModal(card, [&] {
        auto* date = child<QDateEdit>(card, "fDATE");
        date->setDate(QDate(2024, 3, 1));
        // Neither the day nor the month exists, so no reading of this text gives a date.
        typeDate(date, "32.13.2024");
        EXPECT_EQ(date->date(), QDate(2024, 3, 1)) << "the date stays as it was";
        EXPECT_EQ(date->text(), QStringLiteral("32.13.2024")) << "the text typed stays for mending";
        EXPECT_EQ(QApplication::focusWidget(), date) << "Tab does not leave a date not understood";
        click(child<QPushButton>(card, "btnSave"));
        ASSERT_EQ(dialogs.messages.size(), 1);
        EXPECT_TRUE(dialogs.messages[0].contains(QStringLiteral("«32.13.2024» — не дата")))
            << dialogs.messages[0].toStdString();
        EXPECT_TRUE(card->isVisible());
        // Mended, the same card saves.
        QTest::keyClick(date, Qt::Key_Escape);
        // Esc in the date field did not close the card here, so the date can be retyped and saved.
        typeDate(date, "2.3.24");
        click(child<QPushButton>(card, "btnSave"));
    });
    card->Initialize(nullptr, 0, QStringLiteral("Copy"));
    // group_concat joins the dates of all rows, so a single date also proves that the refused
    // click stored nothing.
    EXPECT_EQ(scalar("SELECT group_concat(DATE) FROM OPS"), QStringLiteral("2024-03-02"));
}

// The 2024 book open in every card that dates a record: a date of 2023 is asked about, "Нет" keeps
// the card open and stores nothing, "Да" stores the date as typed.
TEST_F(TypedDateTest, EveryCardAsksBeforeStoringADateOutsideItsBook) {
    // fDohod is tested by editing this existing record, dated inside 2024; the other three cards
    // start a new one from id 0.
    exec(QStringLiteral("INSERT INTO KNIGA(YEAR_ID, KV, TYPE, DATE, DOC_NUM, SUMM, UCHET) "
                        "VALUES(%1, 1, '+', '2024-02-01', '1', 100, 1)")
             .arg(bookId));
    const int incomeId = scalar("SELECT max(ID) FROM KNIGA").toInt();
    // Table and column names are kept beside each card because they are put into the SQL text;
    // fAktiv differs in both its date field and its column.
    const struct {
        RecordCard* card;
        int id;
        const char* date;
        const char* table;
        const char* column;
    } cards[] = {
        {program->fDohod.get(), incomeId, "fDATE", "KNIGA", "DATE"},
        {program->fAktiv.get(), 0, "fDATE_PAY", "OSNMA", "DATE_PAY"},
        {program->fTorg.get(), 0, "fDATE", "TORG", "DATE"},
        {program->fVznos.get(), 0, "fDATE", "OPS", "DATE"},
    };
    for (const auto& c : cards) {
        SCOPED_TRACE(c.table);
        dialogs.reset();
        // Answers are used in order: the first save click gets "Нет", the second "Да".
        dialogs.answers = {false, true};
        whenModal(c.card, [&] {
            typeDate(child<QDateEdit>(c.card, c.date), "5.6.2023");
            click(child<QPushButton>(c.card, "btnSave"));
            ASSERT_EQ(dialogs.questions.size(), 1);
            EXPECT_EQ(
                dialogs.questions[0],
                QStringLiteral("Дата 05.06.2023 не из 2024 года — года книги.\r\nСохранить с этой датой?"));
            EXPECT_TRUE(c.card->isVisible()) << "«Нет» keeps the card";
            // Queried while the card is still open, between the two clicks, to show that the
            // refusal wrote nothing.
            EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE %2 = '2023-06-05'")
                                 .arg(QLatin1String(c.table), QLatin1String(c.column))),
                      QStringLiteral("0"));
            click(child<QPushButton>(c.card, "btnSave"));
        });
        c.card->Initialize(nullptr, c.id, c.id ? QString() : QStringLiteral("Copy"));
        EXPECT_EQ(dialogs.questions.size(), 2);
        // The record stays in the open 2024 book even though its date is of 2023.
        EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE %2 = '2023-06-05' AND YEAR_ID = %3")
                             .arg(QLatin1String(c.table), QLatin1String(c.column))
                             .arg(bookId)),
                  QStringLiteral("1"));
    }
}

TEST_F(TypedDateTest, TheBookCardAsksBeforeADateOutsideTheBooksYear) {
    TfBook* book = program->fBook.get();
    // One answer for one question: the save is declined and not tried again.
    dialogs.answers = {false};
    whenModal(book, [&] {
        auto* opened = child<QDateEdit>(book, "fDATE");
        typeDate(opened, "1.12.2023");
        click(child<QPushButton>(book, "btnSave"));
        ASSERT_EQ(dialogs.questions.size(), 1);
        EXPECT_TRUE(dialogs.questions[0].startsWith(QStringLiteral("Дата 01.12.2023 не из 2024 года")))
            << dialogs.questions[0].toStdString();
        EXPECT_TRUE(book->isVisible());
        // The declined save leaves the book card open, so the test closes it itself, without
        // saving.
        book->reject();
    });
    book->openRow(bookId);
    EXPECT_FALSE(
        scalar(QStringLiteral("SELECT DATE FROM S_YEAR WHERE ID = %1").arg(bookId)).contains("2023"));
}
