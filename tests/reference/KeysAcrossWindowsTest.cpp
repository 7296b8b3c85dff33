#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>

#include "DataM.h"
#include "SpravFixture.h"
#include "StringGridModel.h"
#include "TfDohod.h"
#include "TfSprav.h"
#include "TfSpravCard.h"

// A card or message box closes on the press of its key; the key then comes up in the list that is
// in front again. The list acts only on keys it saw go down.
class KeysAcrossWindowsTest : public SpravTest {
protected:
    QWidget* spravCard() { return program->fSpravCard.get(); }

    // Ins in the list opens a new entry's card; Esc pressed there closes the card and comes up in
    // the list's grid, and the list must stay open.
    void insThenEscInTheCard(TfSprav& s) {
        clickRow(0);
        pressKey(&s, Qt::Key_Insert);
        withModal(
            spravCard(), [&] { releaseKey(&s, Qt::Key_Insert); },
            [&] {
                pressKey(spravCard(), Qt::Key_Escape);
                EXPECT_FALSE(spravCard()->isVisible());
            });
        releaseKey(&s, Qt::Key_Escape);
        EXPECT_TRUE(s.isVisible());
    }
};

TEST_F(KeysAcrossWindowsTest, EscClosingACardLeavesTheListOpen) {
    addEntry("S_OSNOV", "Договор", "Договор поставки", "");
    withList(TSpravType::stOsnov, nullptr, [&](TfSprav& s) {
        insThenEscInTheCard(s);
        EXPECT_EQ(s.windowTitle(), "Основания");
    });
}

TEST_F(KeysAcrossWindowsTest, EscClosingACardLeavesTheIncomeCardsPickerOpen) {
    addBook(2024, true);
    addEntry("S_CLIENT", "Лютик", "ООО Лютик", "+");
    TfDohod* card = program->fDohod.get();
    std::vector<TSpravType> pickers;
    whenModal(card, [&] {
        // The client picker comes first; Esc from its new-entry card must not close it.
        ProgramTest::whenModal(
            &sprav(),
            [&] {
                pickers.push_back(sprav().spravType());
                insThenEscInTheCard(sprav());
                EXPECT_EQ(sprav().spravType(), TSpravType::stClient);
                clickRow(rowOf("Лютик"));
                doubleClickRow(rowOf("Лютик"));
                // Only then the operation picker.
                ProgramTest::whenModal(
                    &sprav(), [&] { pickers.push_back(sprav().spravType()); }, true);
            },
            true);
        click(child<QRadioButton>(card, "rbD"));
        EXPECT_EQ(child<QLineEdit>(card, "fCLIENT")->text(), "Лютик");
    });
    card->Initialize(nullptr, 0, QStringLiteral("Copy"));
    EXPECT_EQ(pickers, (std::vector{TSpravType::stClient, TSpravType::stOper}));
}

TEST_F(KeysAcrossWindowsTest, EnterAnsweringAMessageBoxDoesNotOpenTheEntry) {
    const int book = addBook(2024, true);
    addEntry("S_OSNOV", "Договор", "Договор поставки", "");
    addEntry("S_CLIENT", "Лютик", "ООО Лютик", "");
    exec(QString("INSERT INTO KNIGA(YEAR_ID, KV, TYPE, CLIENT, DATE, SUMM) VALUES(%1, 1, '+', 'Лютик', "
                 "'2024-01-10', 5)")
             .arg(book));
    dialogs.onShow = [](const QString&) { pressInMessageBox(Qt::Key_Return); };
    struct Case {
        TSpravType mode;
        const char* entry;
        int questions; // the unused basis is asked about; the used client is refused outright
        int messages;
    };
    for (const Case& c :
         {Case{TSpravType::stOsnov, "Договор", 1, 0}, Case{TSpravType::stClient, "Лютик", 0, 1}}) {
        dialogs.reset();
        dialogs.answers = {false};
        withList(c.mode, nullptr, [&](TfSprav& s) {
            clickRow(rowOf(c.entry));
            pressKey(&s, Qt::Key_Delete);
            releaseKey(&s, Qt::Key_Delete);
            EXPECT_EQ(dialogs.questions.size(), c.questions) << c.entry;
            EXPECT_EQ(dialogs.messages.size(), c.messages) << c.entry;
            EXPECT_FALSE(opensModally(spravCard(), [&] { releaseKey(&s, Qt::Key_Return); }))
                << "Enter that answered the box opened " << c.entry;
            EXPECT_TRUE(s.isVisible());
            EXPECT_EQ(rowOf(c.entry), 0);
        });
    }
    dialogs.onShow = nullptr;
}

// After a save the saved entry is highlighted wherever the sort put it; after a delete the next
// entry, or the previous one at the end.
TEST_F(SpravTest, TheHighlightFollowsTheSavedEntryAndMovesOnAfterADelete) {
    addEntry("S_CLIENT", "Альфа", "ООО Альфа", "");
    addEntry("S_CLIENT", "Лютик", "ООО Лютик", "");
    const int obrien = addEntry("S_CLIENT", "О'Брайен", "Mr O'Brien", "");
    auto* card = program->fSpravCard.get();
    dialogs.defaultAnswer = true;
    withList(TSpravType::stClient, nullptr, [&](TfSprav& s) {
        const auto current = [&] { return s.grid->cell(TfSprav::StringColumn2, s.selectedRow()); };
        clickRow(rowOf("О'Брайен"));
        withModal(
            card, [&] { gridKey(Qt::Key_Return); },
            [&] {
                child<QLineEdit>(card, "fNIK")->setText("Бета");
                click(child<QPushButton>(card, "btnSave"));
            });
        EXPECT_EQ(current(), "Бета");
        EXPECT_EQ(s.grid->cell(TfSprav::idSpravCol, s.selectedRow()), QString::number(obrien));

        gridKey(Qt::Key_Delete);
        EXPECT_EQ(current(), "Лютик");
        gridKey(Qt::Key_Delete);
        EXPECT_EQ(current(), "Альфа");
    });
}
