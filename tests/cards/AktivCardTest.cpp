/*
 * Drives the asset card through its real controls and then reads the OSNMA table to see what was
 * stored. In each test a step is queued with whenModal first and Initialize is called after it,
 * because the step has to run while the card is the active modal window. Inside the step the test
 * checks the boxes, types, and presses a button or Esc. The SQL checks follow once Initialize has
 * returned. The tests cover a new record, an edit saved untouched, and a save the database
 * refuses.
 */
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>

#include "CardWidgets.h"
#include "DohodAktivTorgFixture.h"
#include "RecordStatements.h"
#include "TfAktiv.h"
#include "TfSprav.h"

class AktivCardTest : public CardsTest {
protected:
    TfAktiv* card() { return program->fAktiv.get(); }
};

// Id 0 opens a blank record. STOIM (120000) and OSTAT (100000) are given different amounts so that
// the results show which of them the calculation starts from.
TEST_F(AktivCardTest, ANewAssetIsCalculatedAndStoredUnrounded) {
    whenModal(card(), [this] {
        TfAktiv* c = card();
        EXPECT_DOUBLE_EQ(child<AmountBox>(c, "fDOL_PER")->value(), 100);
        EXPECT_EQ(child<QSpinBox>(c, "fSROK")->value(), 1);
        EXPECT_EQ(child<QComboBox>(c, "fKVA")->currentIndex(), -1);
        EXPECT_TRUE(child<OptionalDateEdit>(c, "fDATE_REG")->isEmpty() &&
                    child<OptionalDateEdit>(c, "fDATE_USE")->isEmpty() &&
                    child<OptionalDateEdit>(c, "fDATE_REA")->isEmpty());
        EXPECT_TRUE(child<QRadioButton>(c, "rbNBy")->isChecked());

        child<QPlainTextEdit>(c, "fName")->setPlainText(QStringLiteral("Станок токарный"));
        child<QDateEdit>(c, "fDATE_PAY")->setDate(QDate(2024, 8, 20));
        // 20 August lies in the third quarter, so setting the payment date alone must have moved
        // the choice here.
        EXPECT_TRUE(child<QRadioButton>(c, "rbKV3")->isChecked());
        typeInto(child<AmountBox>(c, "fSTOIM"), QStringLiteral("120000"));
        typeInto(child<AmountBox>(c, "fOSTAT"), QStringLiteral("100000"));
        typeInto(child<AmountBox>(c, "fSUM_POSL"), QStringLiteral("7"));
        typeInto(child<QSpinBox>(c, "fSROK"), QStringLiteral("150"));
        // The final 0 would make 150, above the limit of 100, so that key is refused and 15
        // remains.
        EXPECT_EQ(child<QSpinBox>(c, "fSROK")->value(), 15) << "whole years from 1 to 100";
        // The list index is one less than the stored KVA: index 2 is saved as 3.
        child<QComboBox>(c, "fKVA")->setCurrentIndex(2);
        // The date counts as empty until its check box is ticked, so the tick comes before the
        // date.
        child<OptionalDateEdit>(c, "fDATE_USE")->check()->click();
        child<OptionalDateEdit>(c, "fDATE_USE")->edit()->setDate(QDate(2024, 9, 1));

        click(child<QPushButton>(c, "btnCalc"));
        EXPECT_EQ(child<AmountBox>(c, "fDOL_KVA")->text(), QStringLiteral("33,33"));
        // The box shows two decimals but keeps the full quotient: 100 divided by KVA 3 is
        // 33.333..., and that share of 120000 is 40000. Taking the shown 33.33 instead would give
        // 39996.
        EXPECT_EQ(child<AmountBox>(c, "fDOL_KVA")->exactValue(), 100.0 / 3);
        EXPECT_DOUBLE_EQ(child<AmountBox>(c, "fSUM_KVA")->exactValue(), 40000);
        EXPECT_DOUBLE_EQ(child<AmountBox>(c, "fSUM_PER")->exactValue(), 120000);
        // The calculation leaves this typed amount alone.
        EXPECT_EQ(child<AmountBox>(c, "fSUM_POSL")->value(), 7.0);
        // A derived box typed over after the calculation stores what it then holds.
        typeInto(child<AmountBox>(c, "fSUM_PER"), QStringLiteral("119999,99"));
        click(child<QPushButton>(c, "btnSave"));
    });
    card()->Initialize(nullptr, 0, QStringLiteral("Copy"));

    ASSERT_EQ(count("OSNMA"), 1);
    // Joining with || gives NULL as soon as one part is NULL, so this text also proves that the
    // columns without ifnull hold values. The unset dates appear as nothing between two bars.
    EXPECT_EQ(
        scalar("SELECT YEAR_ID || '|' || KV || '|' || NAME || '|' || DATE_PAY || '|' || DATE_REG || '|' || "
               "DATE_USE || '|' || DATE_REA || '|' || STOIM || '|' || SROK || '|' || OSTAT || '|' || KVA || "
               "'|' || DOL_PER || '|' || SUM_PER || '|' || SUM_PRED || '|' || SUM_POSL || '|' || TYPE || '|' "
               "|| UCHET || '|' || ifnull(RASCHET, 'null') FROM OSNMA"),
        QStringLiteral(
            "%1|3|Станок токарный|2024-08-20||2024-09-01||120000|15|100000|3|100|119999.99|0|7|-|1|null")
            .arg(bookId));
    // An unset date of a new record is stored as an empty text, not as NULL.
    EXPECT_EQ(scalar("SELECT typeof(DATE_REG) || typeof(DATE_REA) FROM OSNMA"), QStringLiteral("texttext"));
    // The comparison runs inside SQLite on the stored doubles, so a value rounded to 33.33 would
    // give 0 here.
    EXPECT_EQ(scalar("SELECT DOL_KVA = 100.0 / 3 AND SUM_KVA = 100.0 / 3 * 120000 / 100 FROM OSNMA"),
              QStringLiteral("1"));
}

TEST_F(AktivCardTest, EditShowsEmptyDatesAndNoAndWritesThemBackUnchanged) {
    // The row mixes an empty text and a NULL among its dates, and holds amounts with more than two
    // decimals, such as 30000.125, which rounding on load or save would alter.
    exec(QStringLiteral(
             "INSERT INTO OSNMA(YEAR_ID, KV, NAME, DATE_PAY, DATE_REG, DATE_USE, STOIM, SROK, OSTAT, KVA, "
             "DOL_PER, DOL_KVA, SUM_KVA, SUM_PER, SUM_PRED, SUM_POSL, DATE_REA, TYPE, UCHET) VALUES(%1, 4, "
             "'Лицензия', '2024-05-10', '', '2024-02-01', 90000, 3, 0, 2, 100, 100.0 / 3, 30000.125, "
             "60000, 0, 0, NULL, '-', 0)")
             .arg(bookId));
    const int id = scalar("SELECT max(ID) FROM OSNMA").toInt();
    const QString before = scalar("SELECT DOL_KVA || '|' || SUM_KVA FROM OSNMA");
    whenModal(card(), [this] {
        TfAktiv* c = card();
        EXPECT_TRUE(child<OptionalDateEdit>(c, "fDATE_REG")->isEmpty());
        EXPECT_TRUE(child<OptionalDateEdit>(c, "fDATE_REG")->edit()->text().trimmed().isEmpty())
            << "an empty date shows nothing";
        EXPECT_FALSE(child<OptionalDateEdit>(c, "fDATE_USE")->isEmpty());
        EXPECT_EQ(child<OptionalDateEdit>(c, "fDATE_USE")->date(), QDate(2024, 2, 1));
        EXPECT_TRUE(child<OptionalDateEdit>(c, "fDATE_REA")->isEmpty());
        // UCHET 0 selects this button; a new record starts on rbNBy and stores 1.
        EXPECT_TRUE(child<QRadioButton>(c, "rbNBn")->isChecked());
        EXPECT_EQ(child<QComboBox>(c, "fKVA")->currentIndex(), 1);
        // Quarter 4 against a payment in May: allowed, and shown red.
        EXPECT_TRUE(child<QRadioButton>(c, "rbKV4")->isChecked());
        // The value is opaque red as alpha, red, green, blue. May belongs to quarter 2, whose
        // caption stays black because it is not the chosen one.
        EXPECT_EQ(captionColour(child<QRadioButton>(c, "rbKV4")).rgba(), 0xFFFF0000u);
        EXPECT_EQ(captionColour(child<QRadioButton>(c, "rbKV2")), QColor(Qt::black));
        click(child<QPushButton>(c, "btnSave"));
    });
    card()->Initialize(nullptr, id, QString());

    EXPECT_EQ(count("OSNMA"), 1);
    // quote() writes NULL as a word, which keeps the joined text from becoming NULL and shows that
    // the NULL date was not turned into an empty text.
    EXPECT_EQ(
        scalar(
            QStringLiteral(
                "SELECT KV || '|' || DATE_REG || '|' || DATE_USE || '|' || quote(DATE_REA) || '|' || UCHET "
                "|| '|' || KVA FROM OSNMA WHERE ID=%1")
                .arg(id)),
        QStringLiteral("4||2024-02-01|NULL|0|2"));
    // Loaded values go back as they were, not as the boxes round them.
    EXPECT_EQ(scalar("SELECT DOL_KVA || '|' || SUM_KVA FROM OSNMA"), before);
}

TEST_F(AktivCardTest, ASaveRefusedByTheDatabaseKeepsTheCardOpen) {
    // Clearing the mark leaves no active book for the new record to belong to.
    exec("UPDATE S_YEAR SET DEFLT=NULL");
    // The reference window comes up before the card in this state and must be closed, or the
    // card's own step would not be reached.
    whenModal(program->fSprav.get(), [this] { program->fSprav.get()->close(); });
    whenModal(card(), [this] {
        TfAktiv* c = card();
        child<QPlainTextEdit>(c, "fName")->setPlainText(QStringLiteral("Ноутбук"));
        typeInto(child<AmountBox>(c, "fSTOIM"), QStringLiteral("50000"));
        // Drops whatever was reported during opening, so the count below covers the save alone.
        dialogs.reset();
        click(child<QPushButton>(c, "btnSave"));
        ASSERT_EQ(dialogs.messages.size(), 1);
        // Just the program's own prefix is compared; the database's wording follows it.
        EXPECT_TRUE(dialogs.messages[0].startsWith("Ошибка БД [Save/AktivForm]\r\n"))
            << dialogs.messages[0].toStdString();
        EXPECT_EQ(QApplication::activeModalWidget(), c);
        EXPECT_EQ(child<QPlainTextEdit>(c, "fName")->toPlainText(), QStringLiteral("Ноутбук"));
        EXPECT_EQ(child<AmountBox>(c, "fSTOIM")->value(), 50000.0);
        // The card is still open after the refusal, so the step has to close it for Initialize to
        // return.
        pressEsc(c);
    });
    card()->Initialize(nullptr, 0, QStringLiteral("Copy"));
    EXPECT_EQ(count("OSNMA"), 0);
}
