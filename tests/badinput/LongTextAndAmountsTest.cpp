// A basis of 10 000 characters, and amounts at the ends of what the amount boxes take.

#include <QDateEdit>
#include <QDir>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

#include "BadInputFixture.h"
#include "CardWidgets.h"
#include "DataM.h"
#include "Money.h"
#include "RegisterModel.h"
#include "RegisterView.h"
#include "StringGridModel.h"
#include "TfAktiv.h"
#include "TfDohod.h"
#include "TfMain.h"
#include "TfTorg.h"

namespace {

bool anyCellContains(const QStringList& cells, const QString& text) {
    for (const QString& c : cells)
        if (c.contains(text)) return true;
    return false;
}

// The cells of the sheets starting with `prefix` (e.g. "Раздел I стр.1!D") whose value is `value`.
QStringList cellsOf(const QStringList& cells, const QString& prefix, const QString& value) {
    QStringList out;
    for (const QString& c : cells)
        if (c.startsWith(prefix) && c.endsWith(value) && c.indexOf('=') == c.size() - value.size()) out << c;
    return out;
}

} // namespace

TEST_F(BadInputTest, TenThousandCharacterBasisIsStoredShownAndReloadedInFull) {
    QString basis;
    for (int i = 0; basis.size() < 10000; ++i)
        basis += QStringLiteral("Договор поставки № %1/'A' от 01.05.2024, счёт \"7\"; ").arg(i);
    basis.truncate(10000);
    exec("INSERT INTO KNIGA(YEAR_ID, KV, TYPE, CLIENT, OPER, DATE, DOC_NUM, SUMM, OSNOV) VALUES(" +
         QString::number(bookId) + ", 1, '+', 'Ромашка', 'Оплата', '2024-01-10', '1', 10, 'Договор')");
    const int seed = scalar("SELECT max(ID) FROM KNIGA").toInt();
    TfDohod* dohod = program->fDohod.get();

    whenModal(dohod, [&] {
        pasteInto(child<QPlainTextEdit>(dohod, "fOSNOV"), basis);
        EXPECT_EQ(child<QPlainTextEdit>(dohod, "fOSNOV")->toPlainText(), basis);
        click(child<QPushButton>(dohod, "btnSave"));
    });
    dohod->Initialize(nullptr, seed, QString());
    EXPECT_EQ(scalar(QStringLiteral("SELECT length(OSNOV) FROM KNIGA WHERE ID=%1").arg(seed)), "10000");
    EXPECT_EQ(scalar(QStringLiteral("SELECT OSNOV FROM KNIGA WHERE ID=%1").arg(seed)), basis);
    EXPECT_EQ(recordColumn(*registerView("Dohod")->gridModel, 8), QStringList{basis});

    whenModal(dohod, [&] { EXPECT_EQ(child<QPlainTextEdit>(dohod, "fOSNOV")->toPlainText(), basis); });
    dohod->Initialize(nullptr, seed, QString());

    // The book and the register printout carry it whole as well.
    command("acPrintBookRashod");
    command("acDohod");
    click(part<QToolButton>(registerView("Dohod"), "btPrint"));
    EXPECT_EQ(dialogs.messages, QStringList());
    EXPECT_EQ(shell.opened, (QStringList{filesDir() + "kudir.xlsx", filesDir() + "docs.xlsx"}));
    EXPECT_TRUE(anyCellContains(workbookCells(filesDir() + "kudir.xlsx"), basis));
    EXPECT_TRUE(anyCellContains(workbookCells(filesDir() + "docs.xlsx"), basis));
}

// The boxes take 0 to 999 999 999,99 with two decimals, as the import does; what they refuse never
// reaches the record.
TEST_F(BadInputTest, AmountsAtTheRangeEndsAreStoredShownAndSummedExactly) {
    struct Case {
        const char* typed;
        const char* held; // what the box then holds, as stored; the grid shows it grouped, to the kopeck
    };
    const Case cases[] = {
        {"0", "0"},
        {"0,01", "0,01"},
        {"999999999", "999999999"},
        // The largest amount an imported statement may hold.
        {"999999999,99", "999999999,99"},
        // A tenth digit is refused.
        {"1000000000", "100000000"},
        // So is a minus, and the selection goes with it: the "1" would make a third decimal.
        {"-1", "0"},
    };
    exec("INSERT INTO KNIGA(YEAR_ID, KV, TYPE, CLIENT, OPER, DATE, DOC_NUM, SUMM, OSNOV) VALUES(" +
         QString::number(bookId) + ", 1, '+', 'Ромашка', 'Оплата', '2024-01-10', '1', 0, 'Договор')");
    const int seed = scalar("SELECT max(ID) FROM KNIGA").toInt();
    TfDohod* dohod = program->fDohod.get();
    TfAktiv* aktiv = program->fAktiv.get();
    TfTorg* torg = program->fTorg.get();
    const QLocale locale;
    Money sum;

    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const QString held = QString::fromUtf8(c.held);
        const QString stored = QString(held).replace(',', '.');
        Money m;
        ASSERT_TRUE(Money::parse(held, &m));
        sum += m;
        const QString shown = locale.toString(m.toDouble(), 'f', 2);

        whenModal(dohod, [&] {
            typeInto(child<AmountBox>(dohod, "fSUMM"), c.typed);
            EXPECT_EQ(child<AmountBox>(dohod, "fSUMM")->exactValue(), m.toDouble())
                << child<AmountBox>(dohod, "fSUMM")->text().toStdString();
            click(child<QPushButton>(dohod, "btnSave"));
        });
        dohod->Initialize(nullptr, seed, QStringLiteral("Copy"));
        EXPECT_EQ(scalar("SELECT SUMM FROM KNIGA WHERE ID=(SELECT max(ID) FROM KNIGA)"), stored);
        EXPECT_EQ(recordColumn(*registerView("Dohod")->gridModel, 6).last(), shown);

        whenModal(aktiv, [&] {
            child<QDateEdit>(aktiv, "fDATE_PAY")->setDate(QDate(2024, 2, 1));
            typeInto(child<AmountBox>(aktiv, "fSTOIM"), c.typed);
            typeInto(child<AmountBox>(aktiv, "fSUM_KVA"), c.typed);
            click(child<QPushButton>(aktiv, "btnSave"));
        });
        aktiv->Initialize(nullptr, 0, QStringLiteral("Copy"));
        EXPECT_EQ(scalar("SELECT STOIM || '|' || SUM_KVA FROM OSNMA WHERE ID=(SELECT max(ID) FROM OSNMA)"),
                  stored + "|" + stored);
        EXPECT_EQ(recordColumn(*registerView("Aktiv")->gridModel, 6).last(), shown);

        whenModal(torg, [&] {
            child<QDateEdit>(torg, "fDATE")->setDate(QDate(2024, 3, 1));
            typeInto(child<AmountBox>(torg, "fSUMM"), c.typed);
            click(child<QPushButton>(torg, "btnSave"));
        });
        torg->Initialize(nullptr, 0, QStringLiteral("Copy"));
        EXPECT_EQ(scalar("SELECT SUMM FROM TORG WHERE ID=(SELECT max(ID) FROM TORG)"), stored);
        EXPECT_EQ(recordColumn(*registerView("Torg")->gridModel, 5).last(), shown);
    }
    ASSERT_EQ(sum, Money::fromUnits(Q_INT64_C(20999999990000)));
    const QString total = sum.toCurrencyString(locale);
    // The totals in the grids: exactly the sum, nothing rounded away.
    EXPECT_TRUE(QString(total).remove(locale.groupSeparator()).contains("2099999999,00"))
        << total.toStdString();
    command("acDohod");
    EXPECT_EQ(registerView("Dohod")->itogModel->cell(6, 0), total);
    command("acTorgSbor");
    EXPECT_EQ(registerView("Torg")->itogModel->cell(5, 0), total);
    command("acAktiv");
    EXPECT_EQ(registerView("Aktiv")->itogModel->cell(6, 0), total);
    EXPECT_EQ(registerView("Aktiv")->itogModel->cell(9, 0), total);

    // The book's section I: every amount as stored, the quarter's totals exact.
    command("acPrintBookRashod");
    EXPECT_EQ(dialogs.messages, QStringList());
    const QStringList cells = workbookCells(filesDir() + "kudir.xlsx");
    EXPECT_EQ(cellsOf(cells, "Раздел I стр.1!D", "=0.01"), QStringList{"Раздел I стр.1!D7=0.01"});
    EXPECT_EQ(cellsOf(cells, "Раздел I стр.1!D", "=999999999").size(), 1);
    EXPECT_EQ(cellsOf(cells, "Раздел I стр.1!D", "=999999999.99").size(), 1);
    // Incomes and expenses alike (assets, trade fees) sum to the same total in the quarter and in
    // the half-year, nine months and year that follow from it.
    EXPECT_GE(cellsOf(cells, "Раздел I стр.1!", "=2099999999").size(), 2)
        << cells.filter("Раздел I стр.1!").join("\n").toStdString();
    expectTablesIntact();
}
