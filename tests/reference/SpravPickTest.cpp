/*
 * Checks the reference list as a picker: which entries it offers, what it hands over and when it
 * closes. The fixture links the list to a PickingCard, which answers whether income is chosen and
 * records each call it receives. Passing that card as owner to withList puts the list into pick
 * mode, while a null owner means the main window and plain management.
 */
#include <QApplication>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

#include "DataM.h"
#include "SpravFixture.h"
#include "StringGridModel.h"
#include "TfBook.h"
#include "TfDohod.h"
#include "TfMain.h"
#include "TfSprav.h"
#include "TfSpravCard.h"

namespace {

// Receives what the list hands over when it picks, as the income card does.
class PickingCard : public QWidget, public IPickTarget {
public:
    // Steers which types the picker lists; a test sets it before opening the list.
    bool income = true;
    // Calls in the order received, each prefixed with the kind of pick, so a pick sent to the
    // wrong setter shows up.
    QStringList calls;
    QWidget* widget() override { return this; }
    bool incomeChosen() const override { return income; }
    void setPickedClient(const QString& nik) override { calls << "client:" + nik; }
    void setPickedOper(const QString& nik) override { calls << "oper:" + nik; }
    void setPickedOsnov(const QString& text) override { calls << "osnov:" + text; }
};

class SpravPickTest : public SpravTest {
protected:
    void SetUp() override {
        SpravTest::SetUp();
        pickFor(&card);
    }
    // Links the list back to the income card while the test's card still exists. The card is a
    // member of this class and is destroyed before the inherited members, so the program would
    // otherwise keep a pointer to a dead object.
    void TearDown() override {
        pickFor(program->fDohod.get());
        SpravTest::TearDown();
    }
    // The list picks for `target` instead of the income card.
    void pickFor(IPickTarget* target) {
        // The links are handed over as one set, so the unchanged ones are passed again along with
        // the target.
        program->fSprav->link(TfSprav::Links{&dm(), program->fMain.get(), target, program->fBook.get(),
                                             program->fSpravCard.get()});
    }
    PickingCard card;
};

} // namespace

TEST_F(SpravPickTest, PickerListsOnlyEntriesOfTheRecordsTypeOrOfBoth) {
    addEntry("S_CLIENT", "Доходный", "Покупатель", "+");
    addEntry("S_CLIENT", "Расходный", "Поставщик", "-");
    addEntry("S_CLIENT", "Общий", "Партнёр", "");
    addEntry("S_CLIENT", "Старый", "Без типа", "null");
    struct Case {
        bool income;
        QString filter;
        QStringList expected;
    };
    // Entries with an empty or a NULL type suit both kinds of record. "ный" also occurs in
    // Расходный, which the type still keeps out when income is chosen.
    const Case cases[] = {
        {false, "", {"Общий", "Расходный", "Старый"}},
        {true, "", {"Доходный", "Общий", "Старый"}},
        // The filter narrows the list, never widens it past the type.
        {false, "ДОХ", {}},
        {true, "ный", {"Доходный"}},
    };
    for (const Case& c : cases) {
        card.income = c.income;
        withList(TSpravType::stClient, &card, [&](TfSprav& s) {
            EXPECT_TRUE(s.pickMode());
            if (!c.filter.isEmpty()) typeFilter(c.filter);
            EXPECT_EQ(names(), c.expected) << c.income << " " << c.filter.toStdString();
            child<QLineEdit>(&s, "filterSprav")->clear();
        });
    }
    // Opened by the main window the same list is management: every entry.
    withList(TSpravType::stClient, nullptr, [&](TfSprav& s) {
        EXPECT_FALSE(s.pickMode());
        EXPECT_EQ(names().size(), 4);
    });
    // A list still parented to the test's card would be deleted together with it.
    EXPECT_EQ(sprav().parentWidget(), mainWindow());
}

TEST_F(SpravPickTest, DoubleClickHandsTheEntryToTheCardAndCloses) {
    addEntry("S_CLIENT", "Ромашка", "ООО Ромашка", "+");
    addEntry("S_OPER", "Продажа", "Продажа товаров", "+");
    addEntry("S_OSNOV", "Договор", "Договор поставки № 7 от 01.02.2024", "");
    struct Case {
        TSpravType mode;
        QString expected;
    };
    // Clients and operations are handed over by short name, the basis by its full name.
    const Case cases[] = {
        {TSpravType::stClient, "client:Ромашка"},
        {TSpravType::stOper, "oper:Продажа"},
        {TSpravType::stOsnov, "osnov:Договор поставки № 7 от 01.02.2024"},
    };
    for (const Case& c : cases) {
        card.calls.clear();
        bool closed = false;
        withList(c.mode, &card, [&](TfSprav& s) {
            doubleClickRow(0);
            // Read before withList closes a list that is still open, so true means that the pick
            // itself closed it.
            closed = !s.isVisible();
        });
        EXPECT_TRUE(closed);
        EXPECT_EQ(card.calls, QStringList({c.expected}));
    }
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(" | ").toStdString();
    EXPECT_EQ(sprav().parentWidget(), mainWindow());
}

// In management the same key opens the entry card, so the last check makes sure that it stays
// closed here.
TEST_F(SpravPickTest, EnterInThePickerPicksAsADoubleClickDoes) {
    addEntry("S_CLIENT", "Ромашка", "ООО Ромашка", "+");
    bool closed = false;
    withList(TSpravType::stClient, &card, [&](TfSprav& s) {
        clickRow(0);
        gridKey(Qt::Key_Return);
        closed = !s.isVisible();
    });
    EXPECT_TRUE(closed);
    EXPECT_EQ(card.calls, QStringList{"client:Ромашка"});
    EXPECT_FALSE(program->fSpravCard->isVisible());
}

// A book has no setter in the pick target: the double click ends in a message and no call.
TEST_F(SpravPickTest, BookModeCannotPick) {
    addBook(2024, true, "Книга");
    withList(TSpravType::stBook, &card, [&](TfSprav&) { doubleClickRow(0); });
    EXPECT_EQ(dialogs.messages, QStringList({"Справочник не задан"}));
    EXPECT_TRUE(card.calls.isEmpty());
}
