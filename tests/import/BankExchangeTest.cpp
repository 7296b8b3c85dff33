#include <gtest/gtest.h>

#include <QFile>

#include "BankExchange.h"
#include "Printing.h"
#include "TestSupport.h"

namespace {

const QString kBad = QStringLiteral("\r\nФайл не загружен.");

// A program with the active book 2024 and one client whose INN is the paying customer's.
class BankExchangeTest : public ::testing::Test {
protected:
    TestProgram tp;
    int book = tp.addBook(2024, true);
    int rebuilds = 0;

    void SetUp() override { addClient("Клиент", "7701000001"); }

    void addClient(const QString& nik, const QString& inn) {
        tp.exec(QStringLiteral("INSERT INTO S_CLIENT(NIK, NAME, TYPE, INN) VALUES(%1, %1, '+', %2)")
                    .arg(sqlQuote(nik), sqlQuote(inn)));
    }

    void run(const QString& path, int idYEAR = -1) {
        BankExchange(path, *tp.dm, idYEAR < 0 ? book : idYEAR, [this] { ++rebuilds; });
    }

    // A copy of a fixture under another name, to try the extension rules.
    QString copyAs(const QString& fixture, const QString& name) {
        const QString path = tp.dir.filePath(name);
        QFile::remove(path);
        EXPECT_TRUE(QFile::copy(fixturePath(fixture), path));
        return path;
    }

    QString write(const QString& name, const QByteArray& bytes) {
        const QString path = tp.dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }

    // The register as "YEAR_ID|KV|TYPE|CLIENT|DATE|DOC_NUM|SUMM|OSNOV", quote() showing NULLs and
    // whether an amount became a number.
    QStringList rows() {
        QStringList out;
        tp.dm->FDQ.setSql(
            QStringLiteral("SELECT YEAR_ID, KV, TYPE, CLIENT, DATE, quote(DOC_NUM), quote(SUMM), "
                           "OSNOV, OPER IS NULL, UCHET FROM KNIGA ORDER BY ID"));
        tp.dm->FDQ.open();
        for (; !tp.dm->FDQ.eof(); tp.dm->FDQ.next()) {
            QStringList cells;
            for (int c = 0; c < 8; ++c)
                cells << tp.dm->FDQ.field(c).asString();
            EXPECT_EQ(tp.dm->FDQ.field(8).asInteger(), 1) << "OPER is left empty";
            EXPECT_EQ(tp.dm->FDQ.field(9).asInteger(), 1) << "UCHET keeps its default";
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }

    QStringList statementRows(int yearId) const {
        const QString y = QString::number(yearId);
        return {y + "|1|+|Клиент|2024-01-15|'101'|12500|Оплата по счету 12 за консультации",
                y + "|2|-|ООО \"Поставщик\"|2024-04-20|'7'|3000.5|Оплата за бумагу",
                y + "|3|+|Банк ВТБ (ПАО)|2024-09-30|'555'|84.17|Проценты на остаток за сентябрь"};
    }

    QStringList walletRows() const {
        const QString y = QString::number(book);
        return {y + "|1|+|ЮMoney|2024-01-15|NULL|1500.5|Пополнение с банковской карты",
                y + "|1|-|ЮMoney|2024-02-20|NULL|200|Оплата \"хостинг",
                y + "|1|+|ЮMoney|2024-03-21|NULL|1500.5|Возврат"};
    }
};

// The incoming payment goes to the client found by INN, the outgoing one to the trimmed name
// line, the interest the bank pays (both dates filled) is income because it reaches the
// statement's own account, and the own transfer and the document without INNs are left out.
TEST_F(BankExchangeTest, ReadsEveryEncodingAndLineEnd) {
    for (const char* file : {"statement_cp1251_crlf.txt", "statement_utf8bom_lf.txt", "statement_utf8_lf.txt",
                             "statement_utf16le_bom_crlf.txt"}) {
        SCOPED_TRACE(file);
        tp.exec(QStringLiteral("DELETE FROM KNIGA"));
        rebuilds = 0;
        run(fixturePath(QStringLiteral("import/") + QString::fromUtf8(file)));
        EXPECT_EQ(rows(), statementRows(book));
        EXPECT_EQ(tp.dialogs.messages, QStringList());
        EXPECT_EQ(rebuilds, 1);
    }
}

TEST_F(BankExchangeTest, ImportingAgainAddsNothingEvenAfterTheClientBookLearnsTheInn) {
    const QString file = fixturePath(QStringLiteral("import/statement_cp1251_crlf.txt"));
    run(file);
    run(file);
    EXPECT_EQ(rows(), statementRows(book));

    // Both were stored under the bank's name text; now the INNs lead to short names. The supplier's
    // name line starts with a blank, while the stored counterparty was trimmed.
    addClient("Поставщик", "7702000002");
    addClient("ВТБ", "7702070139");
    run(file);
    EXPECT_EQ(rows(), statementRows(book));
    EXPECT_EQ(tp.dialogs.messages, QStringList());
    EXPECT_EQ(rebuilds, 3);
}

TEST_F(BankExchangeTest, RealStatements) {
    // Anonymised with one INN on both sides of every document: nothing is imported.
    run(fixturePath("samples/1c_vtb24-2016_statement_cp1251_crlf.txt"));
    run(fixturePath("samples/1c_vtb24-2016_statement_utf8_crlf.txt"));
    EXPECT_EQ(rows(), QStringList());
    EXPECT_EQ(tp.dialogs.messages, QStringList());
    EXPECT_EQ(rebuilds, 2);

    // Three outgoing documents; the second is paid from an account the statement does not name as
    // its own, so "ДатаСписано" decides its side.
    run(fixturePath("samples/1c_vtb-2024_statement_cp1251_crlf.txt"));
    const QString y = QString::number(book);
    const QStringList got = rows();
    ASSERT_EQ(got.size(), 3);
    EXPECT_TRUE(
        got[0].startsWith(y + "|1|-|ФИЛИАЛ \"ЦЕНТРАЛЬНЫЙ\" БАНКА ВТБ (ПАО)|2024-01-01|'69147'|6936|Оплата "
                              "стоимости пакета услуг"))
        << got[0].toStdString();
    EXPECT_EQ(
        got[1],
        y + "|1|-|ИП Пупкин О.А.|2024-01-09|'1'|13056|Оплата по заказу клиента №9614, НДС не облагается");
    EXPECT_EQ(
        got[2],
        y + "|1|-|ИП Пупкин О.А.|2024-01-10|'2'|150000|Оплата по заказу клиента №9614, НДС не облагается");
    EXPECT_EQ(tp.dialogs.messages, QStringList());
}

TEST_F(BankExchangeTest, WalletAmountsWithCommaOrPointAreTheSameNumber) {
    run(fixturePath("import/wallet_utf8bom_crlf.csv"));
    EXPECT_EQ(rows(), walletRows());
    EXPECT_EQ(tp.scalar("SELECT count(DISTINCT SUMM) FROM KNIGA WHERE TYPE = '+'"), "1");
    run(fixturePath("import/wallet_utf8bom_crlf.csv"));
    EXPECT_EQ(rows(), walletRows());
    EXPECT_EQ(tp.dialogs.messages, QStringList());
}

TEST_F(BankExchangeTest, RecognisesTheFormatByFirstLineAndLowerCaseExtension) {
    struct Case {
        const char* fixture;
        const char* name;
        int rows;
        bool refused;
    };
    const Case cases[] = {
        {"statement_cp1251_crlf.txt", "statement.csv", 0, true},
        {"wallet_utf8bom_crlf.csv", "wallet.txt", 0, true},
        {"wallet_utf8bom_crlf.csv", "wallet.TXT", 3, false},
        {"statement_cp1251_crlf.txt", "statement.CSV", 3, false},
        {"statement_cp1251_crlf.txt", "выписка", 3, false},
        {"no_end_document_cp1251.txt", "no_end.txt", 0, false},
        {"wallet_header_only_cp1251.csv", "header_only.csv", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tp.exec("DELETE FROM KNIGA");
        tp.dialogs.reset();
        rebuilds = 0;
        run(copyAs(QStringLiteral("import/") + QString::fromUtf8(c.fixture), QString::fromUtf8(c.name)));
        EXPECT_EQ(rows().size(), c.rows);
        EXPECT_EQ(tp.dialogs.messages, c.refused ? QStringList{"Формат файла не корректен."} : QStringList());
        EXPECT_EQ(rebuilds, c.refused ? 0 : 1);
    }

    tp.dialogs.reset();
    rebuilds = 0;
    run("  ");
    EXPECT_EQ(rebuilds, 1) << "no file chosen: only the view is rebuilt";
    run(tp.dir.filePath("missing.txt"));
    ASSERT_EQ(tp.dialogs.messages.size(), 1);
    EXPECT_TRUE(tp.dialogs.messages[0].startsWith("Не удалось открыть файл «"))
        << tp.dialogs.messages[0].toStdString();
    EXPECT_EQ(rebuilds, 1);
}

// A file the import cannot read wholly is refused whole: no row of it is written, the message
// names the place, and the view stays as it was.
TEST_F(BankExchangeTest, UnreadableFileWritesNothing) {
    const QByteArray badAmount =
        QStringLiteral("1CClientBankExchange\r\n"
                       "СекцияДокумент=Платежное поручение\r\nНомер=5\r\n"
                       "Дата=14.02.2024\r\nСумма=12 500,00\r\nПлательщикИНН=7701000001\r\n"
                       "ПолучательИНН=500100000001\r\nКонецДокумента\r\n")
            .toUtf8();
    const QByteArray noNumberBadDate =
        QStringLiteral("1CClientBankExchange\nСекцияДокумент=Платежное поручение\nДата=14.02.2024\n"
                       "Сумма=1.00\nПлательщикИНН=1\nКонецДокумента\nСекцияДокумент=Банковский ордер\n"
                       "Дата=\nСумма=1.00\nПлательщикИНН=1\nКонецДокумента\n")
            .toUtf8();
    const struct {
        QString path;
        QString message;
    } cases[] = {
        {fixturePath("import/bad_date_cp1251.txt"),
         "Документ № 12: не удалось прочитать дату «31.02.2024»." + kBad},
        {write("amount.txt", badAmount), "Документ № 5: не удалось прочитать сумму «12 500,00»." + kBad},
        {write("nonum.txt", noNumberBadDate),
         "Документ без номера (2-й в файле): не удалось прочитать дату «»." + kBad},
        {fixturePath("import/wallet_short_line_cp1251_lf.csv"),
         "Строка 8: ожидалось не меньше шести полей через «;», в строке 4." + kBad},
        {fixturePath("import/wallet_bad_date_utf8_lf.csv"),
         "Строка 7: не удалось прочитать дату «2024-02-20»." + kBad},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        tp.dialogs.reset();
        run(c.path);
        EXPECT_EQ(tp.dialogs.messages, QStringList{c.message});
        EXPECT_EQ(rows(), QStringList());
        EXPECT_EQ(rebuilds, 0);
    }
}

TEST_F(BankExchangeTest, WritesIntoTheGivenBookAndIsRefusedWithoutOne) {
    const int older = tp.addBook(2023, false, "КУДИР 2023");
    run(fixturePath("import/statement_cp1251_crlf.txt"), older);
    EXPECT_EQ(rows(), statementRows(older));

    tp.exec("DELETE FROM KNIGA");
    run(fixturePath("import/statement_cp1251_crlf.txt"), 0);
    ASSERT_EQ(tp.dialogs.messages.size(), 1);
    EXPECT_TRUE(tp.dialogs.messages[0].startsWith("Ошибка БД [BankExchange]\r\n"))
        << tp.dialogs.messages[0].toStdString();
    EXPECT_TRUE(tp.dialogs.messages[0].contains("FOREIGN KEY")) << tp.dialogs.messages[0].toStdString();
    EXPECT_EQ(rows(), QStringList());
    EXPECT_EQ(rebuilds, 2);
}

TEST_F(BankExchangeTest, AFailingRowTakesTheRowsBeforeItBack) {
    tp.exec("CREATE TRIGGER refuse_interest BEFORE INSERT ON KNIGA WHEN NEW.DOC_NUM = '555' "
            "BEGIN SELECT RAISE(ABORT, 'отказ записи'); END");
    run(fixturePath("import/statement_cp1251_crlf.txt"));
    EXPECT_EQ(tp.dialogs.messages, QStringList{"Ошибка БД [BankExchange]\r\nотказ записи"});
    EXPECT_EQ(rows(), QStringList()) << "the two rows written before the third failed are rolled back";
    EXPECT_EQ(rebuilds, 1);

    tp.exec("DROP TRIGGER refuse_interest");
    run(fixturePath("import/statement_cp1251_crlf.txt"));
    EXPECT_EQ(rows(), statementRows(book)) << "the connection is usable again after the rollback";
}

} // namespace
