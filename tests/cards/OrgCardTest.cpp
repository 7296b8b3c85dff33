/*
 * Drives the organisation card through its real widgets and checks what reaches the S_ORG table.
 * Each opening goes through withOrg, whose callback fills the fields and clicks save while the
 * card is up. SQL then reads the stored row, DM->orgName() gives the caption name built from it,
 * and `dialogs` holds the messages shown. Rows and recorded messages carry over between passes of
 * a loop, so a pass that counts either one clears it first or relies on nothing having been
 * stored.
 */
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "BookOrgFixture.h"
#include "DataM.h"
#include "TfBook.h"
#include "TfOrg.h"

class OrgCardTest : public BookOrgTest {
protected:
    TfOrg& org() { return *program->fOrg; }
    // The callback may end with the card still visible, as it does after a refused save.
    // Visibility therefore has to be read inside the callback, and copied to a local when it is
    // checked later.
    void withOrg(const std::function<void(TfOrg&)>& inside) {
        withModal(
            &org(), [&] { program->fOrg->showModal(); }, [&] { inside(org()); });
    }
    // QTest delivers the click synchronously, so the next statement can already test whether the
    // card closed or a message came up.
    void save() { QTest::mouseClick(child<QPushButton>(&org(), "btnSave"), Qt::LeftButton); }
};

// No choice is no type: the card refuses to guess one, which would decide the books' deadlines.
TEST_F(OrgCardTest, TheTypeChoiceShowsKppForLegalEntitiesAndMustBeMade) {
    // Index -1 is a combo box with nothing selected. The KPP row is hidden only for index 0, so it
    // is also visible while no type is chosen.
    struct Case {
        int index;
        bool kppShown;
        QString stored; // empty: refused
    };
    const Case cases[] = {{-1, true, ""}, {0, false, "ip"}, {1, true, "ul"}};
    for (const Case& c : cases) {
        exec("DELETE FROM S_ORG");
        dialogs.reset();
        withOrg([&](TfOrg& o) {
            child<QComboBox>(&o, "OrgTypeBox")->setCurrentIndex(c.index);
            EXPECT_EQ(child<QWidget>(&o, "KPPLayout")->isVisible(), c.kppShown) << c.index;
            typeInto(child<QPlainTextEdit>(&o, "fName"), "Ромашка");
            // Typed for index 0 too, where the KPP row is hidden. Hiding does not clear the value:
            // the row expected for a sole trader is "ip|770101001".
            typeInto(child<QLineEdit>(&o, "fKPP"), "770101001");
            save();
            // A card still visible after the click means the save was refused, which is what an
            // empty `stored` stands for.
            EXPECT_EQ(o.isVisible(), c.stored.isEmpty()) << c.index;
        });
        if (c.stored.isEmpty()) {
            EXPECT_EQ(dialogs.messages,
                      QStringList{"Выберите тип: индивидуальный предприниматель или юридическое лицо."});
            EXPECT_EQ(scalar("SELECT count(*) FROM S_ORG"), "0");
        } else {
            EXPECT_EQ(scalar("SELECT TYPE || '|' || KPP FROM S_ORG"), c.stored + "|770101001") << c.index;
        }
    }
}

// The caption and the books put "ИП" before a sole trader's name: one typed with it is stored
// without, and a name stored with it earlier gets no second one.
TEST_F(OrgCardTest, ASoleTradersNameTypedWithIpGetsItOnce) {
    // The prefix goes only when it is a word of its own, with or without a full stop and with
    // blanks before it. "ИПАТОВ" starts with the same two letters but runs on, so it is kept
    // whole.
    const struct {
        const char* typed;
        const char* stored;
    } cases[] = {{"ИП Петров Пётр", "Петров Пётр"},
                 {"  ИП. Петров Пётр", "Петров Пётр"},
                 {"ИПАТОВ Иван", "ИПАТОВ Иван"},
                 {"Петров Пётр", "Петров Пётр"}};
    for (const auto& c : cases) {
        exec("DELETE FROM S_ORG");
        withOrg([&](TfOrg& o) {
            child<QComboBox>(&o, "OrgTypeBox")->setCurrentIndex(0);
            typeInto(child<QPlainTextEdit>(&o, "fName"), QString::fromUtf8(c.typed));
            save();
        });
        EXPECT_EQ(scalar("SELECT NAME FROM S_ORG"), QString::fromUtf8(c.stored)) << c.typed;
        // A missing name becomes an empty string, so it fails the comparison instead of reading an
        // empty optional.
        EXPECT_EQ(program->DM->orgName().value_or(QString()), "ИП " + QString::fromUtf8(c.stored)) << c.typed;
    }
    // Written by SQL because the card would strip the prefix on saving. This is the only way here
    // to get a row whose name already carries it.
    exec("UPDATE S_ORG SET NAME = 'ИП Сидоров С. С.'");
    EXPECT_EQ(program->DM->orgName().value_or(QString()), "ИП Сидоров С. С.");
}

// Three openings work on one row: the first inserts it, the second loads and updates it, the third
// is abandoned with Esc.
TEST_F(OrgCardTest, FirstSaveInsertsAndLaterSavesUpdateTheSameRow) {
    withOrg([&](TfOrg& o) {
        EXPECT_TRUE(child<QPlainTextEdit>(&o, "fName")->toPlainText().isEmpty());
        child<QComboBox>(&o, "OrgTypeBox")->setCurrentIndex(0);
        typeInto(child<QPlainTextEdit>(&o, "fName"), "Иванов Иван Иванович");
        // The field keeps digits only: the letters and hyphens drop out and twelve digits remain.
        // These also have correct control digits, otherwise the save below would be refused.
        typeInto(child<QLineEdit>(&o, "fINN"), "77ab0123-4512-79");
        EXPECT_EQ(child<QLineEdit>(&o, "fINN")->text(), "770123451279");
        typeInto(child<QLineEdit>(&o, "fOKPO"), "x12");
        EXPECT_EQ(child<QLineEdit>(&o, "fOKPO")->text(), "12");
        typeInto(child<QPlainTextEdit>(&o, "fBank"), "р/с 40802 в ПАО Банк");
        QTest::keyClick(child<QPlainTextEdit>(&o, "fBank"), Qt::Key_Return);
        // keyText continues at the caret, whereas typeInto replaces the whole content, as the INN
        // retyped in the second opening shows.
        keyText(child<QPlainTextEdit>(&o, "fBank"), "р/с 40817 в АО Банк");
        save();
    });
    EXPECT_EQ(scalar("SELECT count(*) FROM S_ORG"), "1");
    // Line breaks are stored as CR LF, while the text box hands back a bare LF, so the reopened
    // card below is compared with "\n".
    EXPECT_EQ(scalar("SELECT BANK FROM S_ORG"), "р/с 40802 в ПАО Банк\r\nр/с 40817 в АО Банк");
    EXPECT_EQ(program->DM->orgName().value_or(QString()), "ИП Иванов Иван Иванович");

    withOrg([&](TfOrg& o) {
        EXPECT_EQ(child<QComboBox>(&o, "OrgTypeBox")->currentIndex(), 0);
        EXPECT_FALSE(child<QWidget>(&o, "KPPLayout")->isVisible());
        EXPECT_EQ(child<QLineEdit>(&o, "fINN")->text(), "770123451279");
        EXPECT_EQ(child<QPlainTextEdit>(&o, "fBank")->toPlainText(),
                  "р/с 40802 в ПАО Банк\nр/с 40817 в АО Банк");
        typeInto(child<QLineEdit>(&o, "fINN"), "500100732259");
        save();
    });
    // INN and NAME stand beside count(*) without grouping, which SQLite allows. With a single row
    // there is no doubt which record they come from.
    EXPECT_EQ(scalar("SELECT count(*) || '|' || INN || '|' || NAME FROM S_ORG"),
              "1|500100732259|Иванов Иван Иванович");

    // Esc writes nothing; the card shows the stored record again next time.
    withOrg([&](TfOrg& o) {
        // One digit would fail the length check on saving. The empty message list below shows that
        // Esc does not run that check.
        typeInto(child<QLineEdit>(&o, "fINN"), "1");
        QTest::keyClick(child<QLineEdit>(&o, "fINN"), Qt::Key_Escape);
    });
    EXPECT_EQ(scalar("SELECT INN FROM S_ORG"), "500100732259");
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(" | ").toStdString();
}

TEST_F(OrgCardTest, RefusedWriteIsShownAndTheCardStays) {
    // The trigger fires on INSERT only, so it works because the table is empty and this is a first
    // save. INN and KPP stay blank and the write still reaches the database, so blank numbers are
    // accepted.
    exec("CREATE TRIGGER no_org BEFORE INSERT ON S_ORG BEGIN SELECT RAISE(ABORT, 'запись запрещена'); END;");
    // Starts as false, so a callback that never ran fails the check after it.
    bool open = false;
    withOrg([&](TfOrg& o) {
        child<QComboBox>(&o, "OrgTypeBox")->setCurrentIndex(1);
        typeInto(child<QPlainTextEdit>(&o, "fName"), "Ромашка");
        save();
        open = o.isVisible();
    });
    EXPECT_TRUE(open);
    EXPECT_EQ(dialogs.messages, QStringList({"запись запрещена"}));
}

// The cards keep the sizes they are drawn for, and what they hold fits: the organisation card's
// client area of 499 × 292 with a whole INN, the book card's name field with a whole book name.
TEST_F(OrgCardTest, CardsKeepTheirSizeAndShowTheirTextsWhole) {
    withOrg([&](TfOrg& o) {
        EXPECT_EQ(o.size(), QSize(499, 292));
        // Measured with twelve digits, the longer of the two INN lengths, in the field's own font.
        EXPECT_GE(
            child<QLineEdit>(&o, "fINN")->contentsRect().width(),
            child<QLineEdit>(&o, "fINN")->fontMetrics().horizontalAdvance(QStringLiteral("500100732259")));
    });
    const int id = addBook(2024, true, "КУДИР УСН 2024");
    TfBook& b = *program->fBook;
    withModal(
        &b, [&] { b.openRow(id); },
        [&] {
            const QLineEdit* name = child<QLineEdit>(&b, "fNAME");
            EXPECT_EQ(name->text(), "КУДИР УСН 2024");
            // Ten pixels are set aside for what surrounds the text inside the field.
            EXPECT_GE(name->width() - 10, name->fontMetrics().horizontalAdvance(name->text()))
                << "name field " << name->width();
            EXPECT_EQ(b.width(), 520);
        });
}

// A number that breaks the tax service's rules is refused with the rule; nothing is stored and the
// card stays open for the correction.
TEST_F(OrgCardTest, InnAndKppAreCheckedByTheTaxServiceRules) {
    struct Case {
        int type; // 0 sole trader, 1 legal entity
        QString inn, kpp, message;
    };
    const QString company = "ИНН организации должен состоять из 10 цифр.";
    // Each row breaks one rule. Fifteen and twelve digits are both wrong for a company, ten for a
    // sole trader. In 7707083894 the weighted sum of the first nine digits is 267, which leaves 3
    // modulo 11, so the last digit has to be 3 and not 4. The final row has a valid INN, so only
    // its eight-character KPP can be the cause.
    const Case cases[] = {
        {1, "770708389312345", "", company},
        {1, "500100732259", "", company},
        {0, "7707083893", "", "ИНН индивидуального предпринимателя должен состоять из 12 цифр."},
        {1, "7707083894", "", "ИНН 7707083894 не проходит проверку контрольных цифр: в номере ошибка."},
        {0, "500100732258", "", "ИНН 500100732258 не проходит проверку контрольных цифр: в номере ошибка."},
        {1, "7707083893", "77070100",
         "КПП должен состоять из 9 символов: 4 цифры, затем 2 цифры или заглавные "
         "латинские буквы, затем 3 цифры."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.inn.toStdString());
        dialogs.reset();
        bool open = false;
        withOrg([&](TfOrg& o) {
            child<QComboBox>(&o, "OrgTypeBox")->setCurrentIndex(c.type);
            typeInto(child<QPlainTextEdit>(&o, "fName"), "Ромашка");
            typeInto(child<QLineEdit>(&o, "fINN"), c.inn);
            typeInto(child<QLineEdit>(&o, "fKPP"), c.kpp);
            save();
            open = o.isVisible();
        });
        EXPECT_TRUE(open);
        // Comparing the whole list also proves that one refusal gives one message.
        EXPECT_EQ(dialogs.messages, QStringList{c.message});
        EXPECT_EQ(scalar("SELECT count(*) FROM S_ORG"), "0");
    }
    // Valid numbers of both kinds are taken.
    for (const auto& [type, inn, kpp] :
         {std::tuple{1, "7707083893", "770701001"}, std::tuple{0, "500100732259", "770701002"}}) {
        dialogs.reset();
        withOrg([&](TfOrg& o) {
            child<QComboBox>(&o, "OrgTypeBox")->setCurrentIndex(type);
            typeInto(child<QPlainTextEdit>(&o, "fName"), "Ромашка");
            typeInto(child<QLineEdit>(&o, "fINN"), inn);
            typeInto(child<QLineEdit>(&o, "fKPP"), kpp);
            save();
        });
        EXPECT_EQ(dialogs.messages, QStringList());
        // Nothing is deleted between the two passes: the second changes the row the first
        // inserted, so the query still finds one record. The sole trader's KPP is stored here as
        // well.
        EXPECT_EQ(scalar("SELECT INN || '|' || KPP FROM S_ORG"), QString(inn) + "|" + kpp);
    }
}
