/*
 * Drives the reference entry card, and at the end the book card, through their own controls and
 * compares the results with the database, the shown messages and the list. Each card test goes
 * through withCard, which opens the list, opens the card by a key in the grid and runs the test's
 * step while the card is modal. What holds only while the card is open is checked or copied out
 * inside the step; stored rows and listAfter are checked once withCard has returned.
 */
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "DataM.h"
#include "SpravFixture.h"
#include "StringGridModel.h"
#include "TfBook.h"
#include "TfSprav.h"
#include "TfSpravCard.h"

namespace {

// Selects the whole content first, so the typed text replaces what the field held instead of being
// added to it.
void typeInto(QWidget* w, const QString& text) {
    w->setFocus();
    QTest::keySequence(w, QKeySequence::SelectAll);
    keyText(w, text);
}

} // namespace

// Opens the card from the list with Ins (new) or Enter on a row (edit) and runs `inside` in it.
class SpravCardTest : public SpravTest {
protected:
    TfSpravCard& card() { return *program->fSpravCard; }
    // An empty editName means a new entry, so an entry whose short name is empty cannot be opened
    // for editing this way. The step is registered before the key is sent, because the key is what
    // opens the card. A card the step leaves open is closed by whenModal, so tests of refused
    // saves need no cleanup.
    void withCard(TSpravType mode, const QString& editName, const std::function<void(TfSpravCard&)>& inside) {
        withList(mode, nullptr, [&](TfSprav&) {
            whenModal(&card(), [&] { inside(card()); });
            if (editName.isEmpty()) {
                gridKey(Qt::Key_Insert);
            } else {
                // The name must be one the list shows: rowOf gives -1 for others and clickRow does
                // not check it.
                clickRow(rowOf(editName));
                gridKey(Qt::Key_Return);
            }
            // Read after the card has closed but while the list is still open, so it shows the
            // list as the save left it, without a new opening.
            listAfter = names();
        });
    }
    // Short names the list showed after the last withCard call; each call overwrites them.
    QStringList listAfter;
};

// The apostrophe in the name also checks that quotes survive the way into the database.
TEST_F(SpravCardTest, NewClientIsSavedTrimmedWithItsTaxNumber) {
    withCard(TSpravType::stClient, {}, [&](TfSpravCard& c) {
        EXPECT_EQ(c.windowTitle(), "Карточка клиента");
        EXPECT_TRUE(child<QWidget>(&c, "INNlayout")->isVisible());
        EXPECT_TRUE(child<QRadioButton>(&c, "rbTypeDR")->isChecked());
        typeInto(child<QLineEdit>(&c, "fNIK"), "  О'Нил ");
        // Leaving the short name fills the empty full name with it, untrimmed.
        QTest::keyClick(child<QLineEdit>(&c, "fNIK"), Qt::Key_Tab);
        EXPECT_EQ(child<QPlainTextEdit>(&c, "fNAME")->toPlainText(), "  О'Нил ");
        // The proposal is selected: what is typed into the full name replaces it.
        child<QPlainTextEdit>(&c, "fNAME")->setFocus(Qt::TabFocusReason);
        keyText(child<QPlainTextEdit>(&c, "fNAME"), "ООО О'Нил");
        EXPECT_EQ(child<QPlainTextEdit>(&c, "fNAME")->toPlainText(), "ООО О'Нил");
        // Letters and hyphens are dropped on input: 77, 0708, 38 and 93 remain and join into the
        // ten digits 7707083893.
        typeInto(child<QLineEdit>(&c, "fINN"), "77ab0708-38-93");
        EXPECT_EQ(child<QLineEdit>(&c, "fINN")->text(), "7707083893");
        QTest::mouseClick(child<QRadioButton>(&c, "rbTypeD"), Qt::LeftButton);
        QTest::mouseClick(child<QPushButton>(&c, "btnSave"), Qt::LeftButton);
        EXPECT_FALSE(c.isVisible());
    });
    // The columns are joined so that one scalar covers the whole row. In SQLite a NULL in any of
    // them would make the whole result NULL and fail the comparison.
    EXPECT_EQ(scalar("SELECT NIK || '|' || NAME || '|' || TYPE || '|' || INN FROM S_CLIENT"),
              "О'Нил|ООО О'Нил|+|7707083893");
    EXPECT_EQ(listAfter, QStringList({"О'Нил"}));
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(" | ").toStdString();
}

// Covers two kinds of refusal: a short name already taken, and an insert the database itself
// rejects. In each case exactly one message must appear and the card must keep what was typed.
TEST_F(SpravCardTest, RefusedSaveKeepsTheCardOpenWithTheInput) {
    addEntry("S_OPER", "Продажа", "Продажа товаров", "+");
    addEntry("S_OSNOV", "", "Пустое", "");
    // The trigger rejects a name that is not a duplicate, so the save gets as far as the INSERT
    // and the database's own text ends up in the message.
    exec("CREATE TRIGGER no_refund BEFORE INSERT ON S_OPER WHEN NEW.NIK = 'Возврат' "
         "BEGIN SELECT RAISE(ABORT, 'возвраты не ведутся'); END;");
    struct Case {
        TSpravType mode;
        QString nik;
        QString message;
    };
    const QString duplicate =
        "Короткое название уже есть в справочнике.\r\nПридумайте другое Короткое название.";
    const Case cases[] = {
        {TSpravType::stOper, " Продажа  ", duplicate}, // equal once trimmed
        {TSpravType::stOsnov, "", duplicate},          // a second empty short name
        {TSpravType::stOper, "Возврат", "Ошибка БД [Save/SpravCard]\r\nвозвраты не ведутся"},
    };
    for (const Case& k : cases) {
        dialogs.reset();
        // Starts as false, so the check below also fails if the step never ran.
        bool open = false;
        QString nikAfter;
        withCard(k.mode, {}, [&](TfSpravCard& c) {
            EXPECT_FALSE(child<QWidget>(&c, "INNlayout")->isVisible());
            typeInto(child<QLineEdit>(&c, "fNIK"), k.nik);
            typeInto(child<QPlainTextEdit>(&c, "fNAME"), "что-то");
            QTest::mouseClick(child<QPushButton>(&c, "btnSave"), Qt::LeftButton);
            // Must be read inside the step, because whenModal closes the card right after it.
            open = c.isVisible();
            nikAfter = child<QLineEdit>(&c, "fNIK")->text();
        });
        EXPECT_EQ(dialogs.messages, QStringList({k.message})) << k.nik.toStdString();
        EXPECT_TRUE(open);
        // The typed text is compared with its spaces: trimming for the duplicate check must not
        // change the field.
        EXPECT_EQ(nikAfter, k.nik);
    }
    // Only the rows added at the start remain; this count covers both S_OPER cases.
    EXPECT_EQ(scalar("SELECT count(*) FROM S_OPER"), "1");
    EXPECT_EQ(scalar("SELECT count(*) FROM S_OSNOV"), "1");
}

TEST_F(SpravCardTest, AClientInnBreakingTheTaxServiceRulesIsRefused) {
    const QString length =
        "ИНН клиента должен состоять из 10 цифр (организация) или 12 цифр (предприниматель, "
        "физическое лицо).";
    // The first two numbers have 8 and 11 digits. The other two have a permitted length but a
    // wrong last digit: for 770708389 the weighted sum is 267, and 267 mod 11 is 3, not 4; the
    // 12-digit one would have to end in 9, not 0.
    const std::pair<QString, QString> cases[] = {
        {"77070838", length},
        {"77070838931", length},
        {"7707083894", "ИНН 7707083894 не проходит проверку контрольных цифр: в номере ошибка."},
        {"500100732250", "ИНН 500100732250 не проходит проверку контрольных цифр: в номере ошибка."},
    };
    for (const auto& [inn, message] : cases) {
        dialogs.reset();
        bool open = false;
        withCard(TSpravType::stClient, {}, [&](TfSpravCard& c) {
            typeInto(child<QLineEdit>(&c, "fNIK"), "Ромашка");
            typeInto(child<QLineEdit>(&c, "fINN"), inn);
            QTest::mouseClick(child<QPushButton>(&c, "btnSave"), Qt::LeftButton);
            open = c.isVisible();
        });
        EXPECT_EQ(dialogs.messages, QStringList{message}) << inn.toStdString();
        EXPECT_TRUE(open);
    }
    EXPECT_EQ(scalar("SELECT count(*) FROM S_CLIENT"), "0");
}

// A NULL type is shown as "both" and is stored as an empty string once the card is saved, even
// though the type was not touched.
TEST_F(SpravCardTest, EditKeepsTheIdAndStoresBothAsAnEmptyType) {
    const int id = addEntry("S_OPER", "Аренда", "Аренда офиса", "null");
    withCard(TSpravType::stOper, "Аренда", [&](TfSpravCard& c) {
        EXPECT_EQ(c.windowTitle(), "Карточка операции");
        EXPECT_EQ(child<QLineEdit>(&c, "fNIK")->text(), "Аренда");
        EXPECT_EQ(child<QPlainTextEdit>(&c, "fNAME")->toPlainText(), "Аренда офиса");
        EXPECT_TRUE(child<QRadioButton>(&c, "rbTypeDR")->isChecked());
        typeInto(child<QLineEdit>(&c, "fNIK"), "Аренда склада");
        // The full name is not empty: leaving the short name leaves it alone.
        QTest::keyClick(child<QLineEdit>(&c, "fNIK"), Qt::Key_Tab);
        EXPECT_EQ(child<QPlainTextEdit>(&c, "fNAME")->toPlainText(), "Аренда офиса");
        QTest::mouseClick(child<QPushButton>(&c, "btnSave"), Qt::LeftButton);
    });
    // quote() tells the two empty values apart: NULL would come out as NULL, an empty string as
    // ''. The unchanged ID shows that the row was updated, not replaced.
    EXPECT_EQ(scalar("SELECT ID || '|' || NIK || '|' || quote(TYPE) FROM S_OPER"),
              QString::number(id) + "|Аренда склада|''");
    EXPECT_EQ(listAfter, QStringList({"Аренда склада"}));
}

// A book saved from the book choice is listed there at once and is its current row, as a saved
// reference entry is in its list.
TEST_F(SpravCardTest, ABookSavedFromTheBookChoiceIsItsCurrentRow) {
    // A book that is already listed gives the list another row that could wrongly stay current.
    addBook(2023, true, QStringLiteral("КУДИР 2023"));
    QString current;
    withList(TSpravType::stBook, nullptr, [&](TfSprav& s) {
        TfBook& book = *program->fBook;
        // In book mode Ins opens the book card instead of the entry card, so withCard cannot be
        // used here.
        whenModal(&book, [&] {
            typeInto(child<QLineEdit>(&book, "fNAME"), QStringLiteral("Новая книга"));
            QTest::mouseClick(child<QPushButton>(&book, "btnSave"), Qt::LeftButton);
        });
        gridKey(Qt::Key_Insert);
        const int row = s.selectedRow();
        // A negative row becomes an empty text, which fails the comparison below.
        current = row >= 0 ? names().value(row) : QString();
    });
    EXPECT_EQ(current, "Новая книга");
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(" | ").toStdString();
}
