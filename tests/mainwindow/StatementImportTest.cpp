// Statements imported through the income page's import button, the register read back from the file.

#include <QComboBox>
#include <QFile>
#include <QItemSelectionModel>
#include <QTableView>
#include <QToolButton>

#include "MainWindowFixture.h"

namespace {

// A 1C exchange text of the given documents; `documents` are "СекцияДокумент…КонецДокумента" blocks.
QByteArray exchangeText(const QString& documents) {
    return (QStringLiteral("1CClientBankExchange\nВерсияФормата=1.03\nРасчСчет=40702810900000000001\n") +
            documents + QStringLiteral("КонецФайла\n"))
        .toUtf8();
}

// One payment from `payerInn` onto the statement's own account.
QString receipt(const QString& number, const QString& date, const QString& summ, const QString& payerInn,
                const QString& payer) {
    return QStringLiteral(
               "СекцияДокумент=Платежное поручение\nНомер=%1\nДата=%2\nСумма=%3\n"
               "ПлательщикСчет=40702810100000000%4\nПлательщикИНН=%4\nПлательщик1=%5\n"
               "ПолучательСчет=40702810900000000001\nДатаПоступило=%2\n"
               "ПолучательИНН=500100000001\nНазначениеПлатежа=Оплата по счету %1\nКонецДокумента\n")
        .arg(number, date, summ, payerInn, payer);
}

} // namespace

class StatementImportTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        startWithBook();
    }
    void showIncome() {
        start();
        command("acDohod");
    }
    // Imports `path` through the income page's import button.
    void import(const QString& path) {
        main->chooseStatementFile = [path] { return path; };
        part<QToolButton>(registerView("Dohod"), "btImport")->click();
    }
    void importFixture(const QString& name) { import(fixturePath(QStringLiteral("import/") + name)); }
    QString write(const QString& name, const QByteArray& bytes) {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    // The register as "DOC_NUM|KV|TYPE|DATE|SUMM", ordered by ID.
    QStringList records() {
        const QString all =
            scalar("SELECT group_concat(r, ';') FROM (SELECT coalesce(nullif(DOC_NUM, ''), '-') || '|' || KV "
                   "|| '|' || TYPE || '|' || DATE || '|' || SUMM AS r FROM KNIGA ORDER BY ID)",
                   QString());
        return all.isEmpty() ? QStringList() : all.split(u';');
    }
    QString lastMessage() const { return dialogs.messages.isEmpty() ? QString() : dialogs.messages.last(); }
};

// Under the cash method a receipt counts on the day it reached the account and an expense on the
// day it left it, whatever the order's own date; the quarter follows. A year written with two
// digits is this century's. Only a document without those dates is booked by its order's date.
TEST_F(StatementImportTest, MoneyIsBookedOnTheDayItMoved) {
    showIncome();
    importFixture("arrival_dates_cp1251.txt");
    EXPECT_EQ(records(),
              (QStringList{"41|1|+|2024-01-09|100", "42|2|+|2024-04-01|200", "43|3|-|2024-07-01|300",
                           "44|1|+|2024-02-05|400", "45|4|+|2024-10-10|500"}));
    EXPECT_EQ(dialogs.questions, QStringList()) << "nothing arrived outside 2024";
    EXPECT_EQ(dialogs.messages, QStringList{"Загружено в книгу: 5 (поступлений: 4, списаний: 1)."});
}

// A record the user corrected in its card (client, operation, basis) is still the document it was
// imported from; so is a record an earlier version booked by the order's date. A document of the
// same day, number and amount from another payer is another document.
TEST_F(StatementImportTest, AReimportRecognisesEditedAndEarlierRecords) {
    showIncome();
    importFixture("statement_cp1251_crlf.txt");
    ASSERT_EQ(count("KNIGA"), 3);
    exec("INSERT INTO S_OPER(NIK, NAME, TYPE) VALUES('Услуги', 'Услуги', '+')");
    exec("UPDATE KNIGA SET CLIENT = 'Исправленный клиент', OPER = 'Услуги', OSNOV = 'Исправлено'");
    // As an earlier version stored document 41: by its order's date, without the payer's INN.
    addKniga(4, "+", "2023-12-29", "100", "ООО \"Клиент Плюс\"", {}, "Аванс", "41");
    dialogs.reset();
    importFixture("statement_cp1251_crlf.txt");
    EXPECT_EQ(count("KNIGA"), 4);
    EXPECT_EQ(lastMessage(), "Загружено в книгу: 0 (поступлений: 0, списаний: 0).\r\nУже были в книге: 3.\r\n"
                             "Пропущены переводы между своими счетами: 1.\r\n"
                             "Пропущены документы без ИНН плательщика и получателя: 1.");

    importFixture("arrival_dates_cp1251.txt");
    EXPECT_EQ(count("KNIGA"), 8) << "document 41 was there, booked on 29.12.2023";

    import(write("first.txt", exchangeText(receipt("7", "03.03.2024", "900.00", "7705000005", "Альфа"))));
    import(write("second.txt", exchangeText(receipt("7", "03.03.2024", "900.00", "7706000006", "Бета") +
                                            receipt("7", "03.03.2024", "900.00", "7705000005", "Альфа"))));
    EXPECT_EQ(scalar("SELECT group_concat(CLIENT, ',') FROM (SELECT CLIENT FROM KNIGA WHERE DOC_NUM = '7' "
                     "AND DATE = '2024-03-03' "
                     "ORDER BY ID)"),
              "Альфа,Бета");
    // What the import keeps beside a record goes with it.
    EXPECT_NE(scalar("SELECT count(*) FROM KNIGA_BANK"), "0");
    exec("DELETE FROM KNIGA");
    EXPECT_EQ(scalar("SELECT count(*) FROM KNIGA_BANK"), "0");
}

// The wallet's operations keep their numbers: two of one day and amount are two operations, while
// records stored before the numbers were kept still stand for one operation each. The header is
// found by its column names, and a description keeps its ";".
TEST_F(StatementImportTest, WalletOperationsAreToldApartByTheirNumbers) {
    showIncome();
    const QByteArray full = [] {
        QFile f(fixturePath("import/wallet_long_header_utf8.csv"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    ASSERT_FALSE(full.isEmpty());
    QByteArray firstOnly = full;
    firstOnly.truncate(full.indexOf("+;15.01.2024 18:40"));
    import(write("january.csv", firstOnly));
    import(write("january-again.csv", full));
    EXPECT_EQ(records(),
              (QStringList{"201|1|+|2024-01-15|100", "202|1|+|2024-01-15|100", "203|1|-|2024-01-16|50"}));
    EXPECT_EQ(scalar("SELECT group_concat(OSNOV, '/') FROM (SELECT OSNOV FROM KNIGA ORDER BY ID)"),
              "Перевод от покупателя; заказ 7/Перевод от покупателя; заказ 8/Оплата хостинга");
    EXPECT_EQ(scalar("SELECT group_concat(DISTINCT CLIENT) FROM KNIGA"), "ЮMoney");

    // Both operations of the 15th stored as before, without numbers.
    exec("DELETE FROM KNIGA");
    addKniga(1, "+", "2024-01-15", "100", "ЮMoney", {}, "Перевод от покупателя");
    addKniga(1, "+", "2024-01-15", "100", "ЮMoney", {}, "Перевод от покупателя");
    dialogs.reset();
    import(write("january-again.csv", full));
    EXPECT_EQ(records(),
              (QStringList{"-|1|+|2024-01-15|100", "-|1|+|2024-01-15|100", "203|1|-|2024-01-16|50"}));
    EXPECT_EQ(lastMessage(), "Загружено в книгу: 1 (поступлений: 0, списаний: 1).\r\nУже были в книге: 2.");
}

// The same document twice in one file is asked about once, naming it: both, one, or nothing.
TEST_F(StatementImportTest, TheSameDocumentTwiceInAFileIsAskedAboutOnce) {
    showIncome();
    const QString twice =
        write("twice.txt", exchangeText(receipt("71", "11.03.2024", "710.00", "7705000005", "Альфа") +
                                        receipt("72", "12.03.2024", "720.00", "7705000005", "Альфа") +
                                        receipt("71", "11.03.2024", "710.00", "7705000005", "Альфа") +
                                        receipt("72", "12.03.2024", "720.00", "7705000005", "Альфа") +
                                        receipt("73", "13.03.2024", "730.00", "7705000005", "Альфа")));
    const struct {
        Dialogs::Answer answer;
        int records;
    } cases[] = {{Dialogs::Answer::Cancel, 0}, {Dialogs::Answer::No, 3}, {Dialogs::Answer::Yes, 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.answer));
        exec("DELETE FROM KNIGA");
        dialogs.reset();
        dialogs.choices = {c.answer};
        import(twice);
        ASSERT_EQ(dialogs.questions.size(), 1);
        EXPECT_TRUE(dialogs.questions[0].startsWith("В файле повторяются документы:\r\n"
                                                    "Документ № 71 от 11.03.2024 на сумму 710,00 (Альфа)\r\n"
                                                    "Документ № 72 от 12.03.2024 на сумму 720,00 (Альфа)\r\n"
                                                    "Загрузить повторы?"))
            << dialogs.questions[0].toStdString();
        EXPECT_EQ(count("KNIGA"), c.records);
        EXPECT_EQ(dialogs.messages.size(), c.answer == Dialogs::Answer::Cancel ? 0 : 1);
    }
}

// Money moved between the organisation's own accounts is neither income nor expense, however the bank
// writes it; the organisation's INN from its card counts as its own too.
TEST_F(StatementImportTest, OwnTransfersAreLeftOutAndCounted) {
    showIncome();
    importFixture("own_transfers_cp1251.txt");
    EXPECT_EQ(records(), (QStringList{"51|2|+|2024-05-15|1000", "55|2|-|2024-05-19|500"}));
    EXPECT_EQ(dialogs.messages, QStringList{"Загружено в книгу: 2 (поступлений: 1, списаний: 1).\r\n"
                                            "Пропущены переводы между своими счетами: 3."});

    // A statement that names no INN of ours beside an own account: the card's INN tells it.
    const QString fromOtherBank =
        write("other.txt", exchangeText(QStringLiteral(
                               "СекцияДокумент=Платежное поручение\nНомер=56\nДата=20.05.2024\nСумма=600.00\n"
                               "ПлательщикСчет=40802810700000000009\nПлательщикИНН=500100000001\n"
                               "ПолучательСчет=40702810500000000222\nПолучательИНН=7702000002\n"
                               "Получатель1=ООО \"Поставщик\"\nКонецДокумента\n")));
    exec("UPDATE S_ORG SET INN = '500100000001'");
    dialogs.reset();
    import(fromOtherBank);
    EXPECT_EQ(count("KNIGA"), 2);
    EXPECT_EQ(dialogs.messages, QStringList{"Загружено в книгу: 0 (поступлений: 0, списаний: 0).\r\n"
                                            "Пропущены переводы между своими счетами: 1."});
}

// After an import the register shows the records it wrote selected, the first of them current, even
// when a filter would have hidden them; documents of another year can be left out, and Esc on that
// question (Cancel) stores nothing.
TEST_F(StatementImportTest, TheRegisterShowsTheLoadedRecordsAfterTheSummary) {
    const int before = addKniga(1, "+", "2024-01-20", "50", "Старый");
    const int later = addKniga(4, "+", "2024-12-20", "60", "Поздний");
    showIncome();
    RegisterView* v = registerView("Dohod");
    auto* grid = part<QTableView>(v, "gr");
    auto* type = child<QComboBox>(v, "filterDR");
    type->setCurrentIndex(2); // only expenses shown

    dialogs.choices = {Dialogs::Answer::Cancel};
    importFixture("other_year_cp1251.txt");
    EXPECT_EQ(dialogs.questions.size(), 1);
    EXPECT_EQ(count("KNIGA"), 2);
    EXPECT_EQ(dialogs.messages, QStringList());

    dialogs.reset();
    dialogs.choices = {Dialogs::Answer::Yes};
    importFixture("other_year_cp1251.txt");
    EXPECT_EQ(dialogs.messages, QStringList{"Загружено в книгу: 1 (поступлений: 1, списаний: 0).\r\n"
                                            "Пропущены документы не из 2024 года: 2."});
    const QString loaded = scalar("SELECT max(ID) FROM KNIGA");
    EXPECT_EQ(type->currentIndex(), 0) << "every type shown again";
    const QModelIndexList selected = grid->selectionModel()->selectedRows();
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(QString::number(v->gridModel->recordAt(selected[0].row())), loaded);
    EXPECT_EQ(QString::number(v->gridModel->recordAt(grid->currentIndex().row())), loaded);
    EXPECT_NE(v->gridModel->rowOf(before), -1);
    EXPECT_NE(v->gridModel->rowOf(later), -1);

    // Three receipts, two of them in the first quarter: the first in the register's order is current.
    dialogs.reset();
    importFixture("statement_cp1251_crlf.txt");
    std::vector<qint64> written;
    for (const char* num : {"101", "7", "555"})
        written.push_back(
            scalar(QStringLiteral("SELECT ID FROM KNIGA WHERE DOC_NUM = '%1'").arg(num)).toLongLong());
    QList<qint64> selectedIds;
    for (const QModelIndex& i : grid->selectionModel()->selectedRows())
        selectedIds << v->gridModel->recordAt(i.row());
    std::sort(selectedIds.begin(), selectedIds.end());
    EXPECT_EQ(selectedIds, (QList<qint64>{written[0], written[1], written[2]}));
    EXPECT_EQ(v->gridModel->recordAt(grid->currentIndex().row()), written[0]);
    EXPECT_LT(grid->currentIndex().row(), v->gridModel->rowOf(before));

    // Nothing new: the summary says so and the highlight stays where it was.
    dialogs.reset();
    importFixture("statement_cp1251_crlf.txt");
    EXPECT_EQ(dialogs.messages.value(0).section("\r\n", 0, 1),
              "Загружено в книгу: 0 (поступлений: 0, списаний: 0).\r\nУже были в книге: 3.");
    EXPECT_EQ(v->gridModel->recordAt(grid->currentIndex().row()), written[0]);
}
