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
    std::optional<ImportSummary> summary;

    void SetUp() override { addClient("Клиент", "7701000001"); }

    void addClient(const QString& nik, const QString& inn) {
        tp.exec(QStringLiteral("INSERT INTO S_CLIENT(NIK, NAME, TYPE, INN) VALUES(%1, %1, '+', %2)")
                    .arg(sqlQuote(nik), sqlQuote(inn)));
    }

    void run(const QString& path, int idYEAR = -1) {
        summary = BankExchange(
            path, *tp.dm, idYEAR < 0 ? book : idYEAR, [this] { ++rebuilds; }, tp.dialogs);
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
        const TDM::Rows q = tp.dm->select(
            Statement(QStringLiteral("SELECT YEAR_ID, KV, TYPE, CLIENT, DATE, quote(DOC_NUM), quote(SUMM), "
                                     "OSNOV, OPER IS NULL, UCHET FROM KNIGA ORDER BY ID")));
        for (; !q->eof(); q->next()) {
            QStringList cells;
            for (int c = 0; c < 8; ++c)
                cells << q->field(c).asString();
            EXPECT_EQ(q->field(8).asInteger(), 1) << "OPER is left empty";
            EXPECT_EQ(q->field(9).asInteger(), 1) << "UCHET keeps its default";
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }

    // The file is refused with `message`: nothing written, the view left as it was.
    void expectRefused(const QString& path, const QString& message) {
        SCOPED_TRACE(path.toStdString());
        tp.dialogs.reset();
        rebuilds = 0;
        run(path);
        EXPECT_EQ(tp.dialogs.messages, QStringList{message});
        EXPECT_EQ(rows(), QStringList());
        EXPECT_EQ(rebuilds, 0);
    }

    QStringList statementRows(int yearId) const {
        const QString y = QString::number(yearId);
        return {y + "|1|+|Клиент|2024-01-15|'101'|12500|Оплата по счету 12 за консультации",
                y + "|2|-|ООО \"Поставщик\"|2024-04-20|'7'|3000.5|Оплата за бумагу",
                y + "|3|+|Банк ВТБ (ПАО)|2024-09-30|'555'|84.17|Проценты на остаток за сентябрь"};
    }

    QStringList walletRows() const {
        const QString y = QString::number(book);
        return {y + "|1|+|ЮMoney|2024-01-15|'111'|1500.5|Пополнение с банковской карты",
                y + "|1|-|ЮMoney|2024-02-20|'112'|200|Оплата \"хостинг; сайт\"",
                y + "|1|+|ЮMoney|2024-03-21|'113'|1500.5|Возврат"};
    }
};

// The incoming payment goes to the client found by INN, the outgoing one to the trimmed name
// line, the interest the bank pays (both dates filled) is income because it reaches the
// statement's own account, and the own transfer and the document without INNs are left out.
TEST_F(BankExchangeTest, ReadsEveryEncodingAndLineEnd) {
    for (const char* file : {"statement_cp1251_crlf.txt", "statement_utf8bom_lf.txt", "statement_utf8_lf.txt",
                             "statement_utf16le_bom_crlf.txt", "statement_cp866_dos.txt"}) {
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
        {"wallet_header_only_cp1251.csv", "header_only.csv", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tp.exec("DELETE FROM KNIGA");
        tp.dialogs.reset();
        rebuilds = 0;
        run(copyAs(QStringLiteral("import/") + QString::fromUtf8(c.fixture), QString::fromUtf8(c.name)));
        EXPECT_EQ(rows().size(), c.rows);
        EXPECT_EQ(tp.dialogs.messages, c.refused ? QStringList{"Формат файла некорректен."} : QStringList());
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
                       "ПолучательИНН=500100000001\r\nКонецДокумента\r\nКонецФайла\r\n")
            .toUtf8();
    const QByteArray noNumberBadDate =
        QStringLiteral("1CClientBankExchange\nСекцияДокумент=Платежное поручение\nДата=14.02.2024\n"
                       "Сумма=1.00\nПлательщикИНН=1\nКонецДокумента\nСекцияДокумент=Банковский ордер\n"
                       "Дата=\nСумма=1.00\nПлательщикИНН=1\nКонецДокумента\nКонецФайла\n")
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
    for (const auto& c : cases)
        expectRefused(c.path, c.message);
}

TEST_F(BankExchangeTest, WritesIntoTheGivenBookAndIsRefusedWithoutOne) {
    const int older = tp.addBook(2023, false, "КУДИР 2023");
    tp.dialogs.answers = {false};
    run(fixturePath("import/statement_cp1251_crlf.txt"), older);
    EXPECT_EQ(rows(), statementRows(older)) << "the user chose to keep the documents of 2024";
    EXPECT_EQ(tp.dialogs.questions.size(), 1);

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

// A private person pays without an INN: the payment goes to the person's name, never to a client
// whose INN was left empty, and a payer named only in the "Плательщик=" line is named from it.
TEST_F(BankExchangeTest, PayerWithoutInnIsBookedUnderTheNameLine) {
    addClient("O'Brien", "");
    run(fixturePath("import/private_payers_cp1251.txt"));
    const QString y = QString::number(book);
    EXPECT_EQ(rows(), (QStringList{y + "|1|+|Иванов Иван Иванович|2024-03-10|'21'|700|Оплата консультации",
                                   y + "|1|+|Петров Пётр Петрович|2024-03-11|'22'|800|Оплата консультации",
                                   y + "|1|+|ООО \"Ромашка\"|2024-03-12|'23'|900|Оплата по счету 5"}));
    EXPECT_EQ(tp.dialogs.messages, QStringList());
    run(fixturePath("import/private_payers_cp1251.txt"));
    EXPECT_EQ(rows().size(), 3) << "importing again adds nothing";
}

// A cut or damaged file is refused whole with a message saying what is wrong, instead of importing
// the documents before the damage or nothing without a word.
TEST_F(BankExchangeTest, DamagedFilesAreRefusedWhole) {
    const QByteArray utf8 = [] {
        QFile f(fixturePath("import/statement_utf8_lf.txt"));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }();
    QByteArray strayByte = utf8;
    strayByte.insert(utf8.indexOf("бумагу"), '\xFF');
    // Cut in the middle of the last letter of "КонецФайла".
    const QByteArray cutInLetter = utf8.left(utf8.size() - 1);
    const struct {
        QString path;
        QString message;
    } cases[] = {
        {fixturePath("import/cut_in_document_cp1251.txt"),
         "Документ № 555 не закончен строкой «КонецДокумента»: файл обрезан или повреждён." + kBad},
        {fixturePath("import/no_end_document_cp1251.txt"),
         "Документ № 1 не закончен строкой «КонецДокумента»: файл обрезан или повреждён." + kBad},
        {fixturePath("import/no_end_file_cp1251.txt"),
         "Файл не заканчивается строкой «КонецФайла»: он обрезан или повреждён." + kBad},
        {write("empty.txt", "1CClientBankExchange\r\nВерсияФормата=1.03\r\nКонецФайла\r\n"),
         "В файле не найдено ни одного документа (от «СекцияДокумент» до «КонецДокумента»)." + kBad},
        {write("stray.txt", strayByte),
         "Строка 47: файл в кодировке UTF-8 повреждён, часть знаков в нём не читается." + kBad},
        {write("cut.txt", cutInLetter),
         "Строка 89: файл в кодировке UTF-8 повреждён, часть знаков в нём не читается." + kBad},
    };
    for (const auto& c : cases)
        expectRefused(c.path, c.message);
}

// Only what a card could hold reaches the book: an amount above zero, with at most two decimals and
// at most 999 999 999,99, and a wallet type "+" or "-". Anything else refuses the whole file.
TEST_F(BankExchangeTest, AmountsAndTypesTheBookCannotHoldRefuseTheFile) {
    const auto exchange = [](const QString& summ) {
        return QStringLiteral("1CClientBankExchange\r\nСекцияДокумент=Платежное поручение\r\nНомер=1\r\n"
                              "Дата=14.02.2024\r\nСумма=10.00\r\nПлательщикИНН=7701000001\r\n"
                              "ПолучательИНН=500100000001\r\nКонецДокумента\r\n"
                              "СекцияДокумент=Платежное поручение\r\nНомер=5\r\nДата=15.02.2024\r\n"
                              "Сумма=%1\r\nПлательщикИНН=7701000001\r\nПолучательИНН=500100000001\r\n"
                              "КонецДокумента\r\nКонецФайла\r\n")
            .arg(summ)
            .toUtf8();
    };
    const auto wallet = [](const QString& line) {
        return QStringLiteral("Список операций по счету № 4100111222333444\nПериод\nВладелец\nВалюта\n"
                              "Тип;Дата и время;Сумма;Комиссия;Номер;Описание\n"
                              "+;15.01.2024 10:15:00;1500,50;0;111;Пополнение\n%1\n")
            .arg(line)
            .toUtf8();
    };
    const QString notPositive = " не больше нуля, а в книгу записываются только суммы больше нуля.";
    const QString decimals = " больше двух знаков после точки или запятой: копейки пишутся двумя знаками.";
    const QString tooLarge = " больше 999 999 999,99 — такой суммы в книге быть не может.";
    const QString badType = "» не распознан, ожидается «+» (поступление) или «-» (списание).";
    const struct {
        const char* name;
        QByteArray bytes;
        QString message; // empty: imported, the second amount stored as `stored`
        QString stored{};
    } cases[] = {
        {"negative.txt", exchange("-5.00"), "Документ № 5: сумма «-5.00»" + notPositive},
        {"zero.txt", exchange("0.00"), "Документ № 5: сумма «0.00»" + notPositive},
        {"decimals.txt", exchange("1.123456789"), "Документ № 5: в сумме «1.123456789»" + decimals},
        {"huge.txt", exchange("99999999999999999999.99"),
         "Документ № 5: сумма «99999999999999999999.99»" + tooLarge},
        {"int64.txt", exchange("922337203685477.58"), "Документ № 5: сумма «922337203685477.58»" + tooLarge},
        {"billion.txt", exchange("1000000000.00"), "Документ № 5: сумма «1000000000.00»" + tooLarge},
        {"largest.txt", exchange("999999999.99"), {}, "999999999.99"},
        {"zeros.txt", exchange("0012.500"), {}, "12.5"},
        {"wallet_negative.csv", wallet("-;20.02.2024 08:00;-500,00;0;112;Оплата"),
         "Строка 7: сумма «-500,00»" + notPositive},
        {"wallet_decimals.csv", wallet("-;20.02.2024 08:00;1,123;0;112;Оплата"),
         "Строка 7: в сумме «1,123»" + decimals},
        {"wallet_word.csv", wallet("доход;20.02.2024 08:00;1500,50;0;112;Оплата"),
         "Строка 7: тип операции «доход" + badType},
        {"wallet_x.csv", wallet("X;20.02.2024 08:00;1,00;0;112;Оплата"),
         "Строка 7: тип операции «X" + badType},
        {"wallet_empty.csv", wallet(" ;20.02.2024 08:00;1,00;0;112;Оплата"),
         "Строка 7: тип операции «" + badType},
        {"wallet_both.csv", wallet("+-;20.02.2024 08:00;1,00;0;112;Оплата"),
         "Строка 7: тип операции «+-" + badType},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tp.exec("DELETE FROM KNIGA");
        tp.dialogs.reset();
        const QString path = write(QString::fromUtf8(c.name), c.bytes);
        if (c.message.isEmpty()) {
            run(path);
            EXPECT_EQ(tp.dialogs.messages, QStringList());
            EXPECT_EQ(rows().size(), 2);
            EXPECT_EQ(tp.scalar("SELECT quote(SUMM) FROM KNIGA WHERE DOC_NUM = '5'"), c.stored);
        } else {
            expectRefused(path, c.message + kBad);
        }
    }
}

// Documents dated outside the book's year are asked about once per import, naming how many.
TEST_F(BankExchangeTest, DocumentsOfAnotherYearAreSkippedWhenTheUserSaysSo) {
    const QString file = fixturePath("import/other_year_cp1251.txt");
    const QString question =
        "Документов с датой не из 2024 года (года активной книги): 2.\r\n"
        "Пропустить их? «Да» — загрузить только документы 2024 года, «Нет» — загрузить все, "
        "«Отмена» — не загружать выписку.";
    tp.dialogs.answers = {true};
    run(file);
    EXPECT_EQ(tp.dialogs.questions, QStringList{question});
    EXPECT_EQ(tp.scalar("SELECT group_concat(DOC_NUM) FROM KNIGA"), "32");

    // The skipped ones are asked about again next time; the answer "No" writes them too.
    tp.dialogs.reset();
    tp.dialogs.answers = {false};
    run(file);
    EXPECT_EQ(tp.dialogs.questions, QStringList{question});
    EXPECT_EQ(tp.scalar("SELECT group_concat(DOC_NUM) FROM (SELECT DOC_NUM FROM KNIGA ORDER BY ID)"),
              "32,31,33");

    // Nothing new: nothing to ask.
    tp.dialogs.reset();
    run(file);
    EXPECT_EQ(tp.dialogs.questions, QStringList());
    EXPECT_EQ(tp.dialogs.messages, QStringList());
}

} // namespace
