// Statement files that are no statement: junk, nothing, or lines far longer than any bank writes.

#include <sys/stat.h>

#include <QDir>
#include <QRandomGenerator>

#include "BadInputFixture.h"
#include "DataM.h"
#include "RegisterModel.h"
#include "RegisterView.h"
#include "StringGridModel.h"
#include "TfMain.h"

namespace {

// The same seed gives the same bytes on each run, so a failing case can be repeated. Values run
// from 0 to 255, so line breaks, zero bytes and invalid UTF-8 can all turn up.
QByteArray junk(int size, quint32 seed) {
    QRandomGenerator gen(seed);
    QByteArray b(size, Qt::Uninitialized);
    for (char& c : b)
        c = char(gen.bounded(256));
    return b;
}

const QByteArray kWalletHeader = "Список операций по счету № 4100111222333444\r\n"
                                 "Период: 01.01.2024 - 31.03.2024\r\n"
                                 "Владелец: Иванов Иван Иванович\r\n"
                                 "Валюта: RUB\r\n"
                                 "Тип;Дата и время;Сумма;Комиссия;Номер;Описание\r\n";

// A client-bank exchange file of one incoming payment with the given values.
QByteArray exchange(const QByteArray& date, const QByteArray& summ, const QByteArray& purpose,
                    const QByteArray& number = "101") {
    return "1CClientBankExchange\r\n"
           "ВерсияФормата=1.03\r\n"
           "РасчСчет=40702810900000000001\r\n"
           "КонецРасчСчет\r\n"
           "СекцияДокумент=Платежное поручение\r\n"
           "Номер=" +
           number +
           "\r\n"
           "Дата=" +
           date +
           "\r\n"
           "Сумма=" +
           summ +
           "\r\n"
           "ПлательщикСчет=40702810100000000111\r\n"
           "ДатаСписано=\r\n"
           "ПлательщикИНН=7701000001\r\n"
           "Плательщик1=ООО \"Клиент\"\r\n"
           "ПолучательСчет=40702810900000000001\r\n"
           "ПолучательИНН=500100732259\r\n"
           "Получатель1=ИП Иванов Иван Иванович\r\n"
           "НазначениеПлатежа=" +
           purpose +
           "\r\n"
           "КонецДокумента\r\n"
           "КонецФайла\r\n";
}

} // namespace

// The book starts with one income record, so a KNIGA count of 1 after an import means that nothing
// was added.
class StatementFilesTest : public BadInputTest {
protected:
    void SetUp() override {
        BadInputTest::SetUp();
        exec("INSERT INTO KNIGA(YEAR_ID, KV, TYPE, CLIENT, DATE, DOC_NUM, SUMM, OSNOV) VALUES(" +
             QString::number(bookId) + ", 1, '+', 'Ромашка', '2024-01-10', '1', 1500.5, 'Договор')");
        command("acDohod");
    }
    // Imports `bytes` saved under `name` through the income page's import command.
    void import(const QString& name, const QByteArray& bytes) {
        const QString path = dir.filePath(name);
        writeFile(path, bytes);
        // Takes the place of the file dialog and must be set before the command below asks for a
        // file. The lambda keeps its own copy of the path, since the main window still holds it
        // after this method has returned.
        main().chooseStatementFile = [path] { return path; };
        command("acImportDohod");
    }
};

TEST_F(StatementFilesTest, JunkEmptyAndHugeFilesImportNothingAndSaySoBriefly) {
    const QString wrongFormat = "Формат файла некорректен.";
    const QString noHeader =
        "В списке операций не найдена строка заголовка со столбцами «Тип», «Дата и время» "
        "и «Сумма».";
    const QByteArray hugeLine(16 * 1024 * 1024, 'A');
    // 4 MiB of nines closed by a letter, so it is neither a number nor a date. The table uses it
    // as amount, date and document number, and the messages must quote it shortened.
    const QByteArray hugeAmount = QByteArray(4 * 1024 * 1024, '9') + "x";
    struct Case {
        const char* what;
        // The extension is part of the case: junk is refused for its format as .txt or .csv, but
        // for a missing header line as .dat.
        QString name;
        QByteArray bytes;
        // The message's beginning; empty when the import says nothing.
        QString message;
    };
    // chopped(22) takes off exactly the last line: "КонецФайла" is 10 letters of two bytes in
    // UTF-8, and the line break adds two. The huge document number comes with 31 February, so it
    // is the date that is refused while the message has to quote the number. Byte 0xFF cannot
    // occur in valid UTF-8, and a byte-order mark in front does not move the line number.
    const Case cases[] = {
        {"junk as exchange text", "junk.txt", junk(65536, 1), wrongFormat},
        {"junk as wallet list", "junk.csv", junk(65536, 2), wrongFormat},
        {"empty exchange text", "empty.txt", {}, wrongFormat},
        {"empty wallet list", "empty.csv", {}, wrongFormat},
        {"blank lines only", "blank.txt", "\r\n  \r\n\t\r\n", wrongFormat},
        {"one huge line", "huge.txt", hugeLine, wrongFormat},
        {"huge line as wallet list", "huge.csv", hugeLine, wrongFormat},
        // Files of another extension are read by their first line: junk is taken for a wallet
        // list whose lines have too few fields, nothing for a list without operations.
        {"junk of another kind", "junk.dat", junk(65536, 3), noHeader},
        {"empty file of another kind", "empty.dat", {}, noHeader},
        {"huge wallet line", "wallet.csv", kWalletHeader + hugeLine,
         "Строка 6: ожидалось не меньше шести полей через «;», в строке 1."},
        {"huge wallet amount", "amount.csv",
         kWalletHeader + "+;01.02.2024 10:00;" + hugeAmount + ";0;1;Покупка",
         "Строка 6: не удалось прочитать сумму «9999"},
        {"huge wallet date", "date.csv", kWalletHeader + "+;" + hugeAmount + ";1,00;0;1;Покупка",
         "Строка 6: не удалось прочитать дату «9999999999999999999999999999999999999999…»."},
        {"wallet list without its header line", "noheader.csv",
         "Список операций по счету № 4100111222333444\r\n+;01.02.2024 10:00;1500,50;0;1;Оплата", noHeader},
        {"huge exchange amount", "amount.txt", exchange("01.02.2024", hugeAmount, "Оплата"),
         "Документ № 101: не удалось прочитать сумму «9999"},
        {"huge exchange date", "date.txt", exchange(hugeAmount, "10.00", "Оплата"),
         "Документ № 101: не удалось прочитать дату «9999"},
        {"huge document number", "number.txt", exchange("31.02.2024", "10.00", "Оплата", hugeAmount),
         "Документ № 9999999999999999999999999999999999999999…: не удалось прочитать дату «31.02.2024»."},
        {"negative exchange amount", "negative.txt", exchange("01.02.2024", "-5.00", "Оплата"),
         "Документ № 101: сумма «-5.00» не больше нуля"},
        {"exchange amount past the cards' limit", "billion.txt",
         exchange("01.02.2024", "922337203685477.58", "Оплата"),
         "Документ № 101: сумма «922337203685477.58» больше 999 999 999,99"},
        {"exchange amount in fractions of a kopeck", "fraction.txt",
         exchange("01.02.2024", "1.123456789", "Оплата"),
         "Документ № 101: в сумме «1.123456789» больше двух знаков"},
        {"exchange text cut short", "cut.txt", exchange("01.02.2024", "10.00", "Оплата").chopped(22),
         "Файл не заканчивается строкой «КонецФайла»"},
        {"exchange text with a stray byte", "stray.txt", exchange("01.02.2024", "10.00", "Оплата \xFF счёта"),
         "Строка 16: файл в кодировке UTF-8 повреждён"},
        {"the same after a byte-order mark", "bomstray.txt",
         "\xEF\xBB\xBF" + exchange("01.02.2024", "10.00", "Оплата \xFF счёта"),
         "Строка 16: файл в кодировке UTF-8 повреждён"},
        {"a year of four digits below 1000", "year.txt", exchange("01.02.0024", "10.00", "Оплата"),
         "Документ № 101: не удалось прочитать дату «01.02.0024»."},
        {"wallet type that is a word", "type.csv",
         kWalletHeader + "доход;01.02.2024 10:00;1500,50;0;1;Оплата",
         "Строка 6: тип операции «доход» не распознан"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this the messages of the case before would be counted too.
        dialogs.reset();
        import(c.name, c.bytes);
        if (c.message.isEmpty()) {
            EXPECT_EQ(dialogs.messages, QStringList());
        } else {
            // An assertion, because messages[0] is read below. The failure text is cut to 300
            // characters so that it does not print megabytes of the file.
            ASSERT_EQ(dialogs.messages.size(), 1) << dialogs.messages.join(" | ").left(300).toStdString();
            EXPECT_TRUE(dialogs.messages[0].startsWith(c.message))
                << dialogs.messages[0].left(300).toStdString();
            // The format refusal is not held to this closing line; the other messages say what is
            // wrong and then that nothing was loaded.
            if (c.message != wrongFormat) {
                EXPECT_TRUE(dialogs.messages[0].endsWith("\r\nФайл не загружен."))
                    << dialogs.messages[0].left(300).toStdString();
            }
            // A message box has to fit on a screen, whatever the file holds.
            EXPECT_LT(dialogs.messages[0].size(), 300) << dialogs.messages[0].left(300).toStdString();
        }
        EXPECT_EQ(count("KNIGA"), 1);
        EXPECT_EQ(recordColumn(*registerView("Dohod")->gridModel, 0).size(), 1);
    }
    expectTablesIntact();
}

// A purpose of payment far longer than any bank writes is still a purpose: stored and shown whole.
TEST_F(StatementFilesTest, AHugePurposeIsImportedWhole) {
    QByteArray purpose;
    // The size is counted in bytes: the phrase has 38 characters but 59 bytes, so 17 773 repeats
    // give 1 048 607 bytes, or 675 374 characters. Its quotes would break a statement that took
    // the purpose unescaped, and its last space is what the trimming below removes.
    while (purpose.size() < 1024 * 1024)
        purpose += "Оплата по счёту 'A-1'; \"поставка\" % _ ";
    import("long.txt", exchange("01.02.2024", "10.00", purpose));
    EXPECT_EQ(dialogs.messages, QStringList{"Загружено в книгу: 1 (поступлений: 1, списаний: 0)."});
    ASSERT_EQ(count("KNIGA"), 2);
    // Every line of the file is trimmed, the purpose's line too.
    const QString expected = QString::fromUtf8(purpose).trimmed();
    EXPECT_EQ(scalar("SELECT OSNOV FROM KNIGA WHERE ID=(SELECT max(ID) FROM KNIGA)"), expected);
    EXPECT_TRUE(recordColumn(*registerView("Dohod")->gridModel, 8).contains(expected));
    // The same file again adds nothing.
    import("long.txt", exchange("01.02.2024", "10.00", purpose));
    EXPECT_EQ(count("KNIGA"), 2);
    expectTablesIntact();
}

// What is not a file on the disk is refused before it is opened: reading a pipe would wait for a
// writer with the window frozen, and a device may never end.
TEST_F(StatementFilesTest, OnlyRegularFilesAreRead) {
    const QString pipe = dir.filePath("pipe.txt");
    // A pipe without a writer: an ordinary open for reading would block here, so a lost check
    // shows as a test that hangs.
    ASSERT_EQ(mkfifo(pipe.toLocal8Bit().constData(), 0600), 0);
    const QString folder = dir.filePath("folder.txt");
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const QString& path : {pipe, QStringLiteral("/dev/zero"), folder}) {
        SCOPED_TRACE(path.toStdString());
        dialogs.reset();
        // Set here and not through import(), which would first write a file to the path, while
        // these three must stay what they are.
        main().chooseStatementFile = [path] { return path; };
        command("acImportDohod");
        EXPECT_EQ(dialogs.messages,
                  QStringList{"«" + path +
                              "» — не файл, а папка, канал или устройство.\r\nВыберите файл выписки."});
        EXPECT_EQ(count("KNIGA"), 1);
    }
}

// Files banks really write that an import once read wrongly: code page 866 without a line naming it,
// a carriage return inside a purpose, a year of two digits.
TEST_F(StatementFilesTest, OddButSoundFilesAreReadWhole) {
    // In SQL "||" gives NULL as soon as one column is NULL, so a value that was not stored fails
    // the comparison as well.
    const auto lastRecord = [this] {
        return scalar(
            "SELECT CLIENT || '|' || DATE || '|' || OSNOV FROM KNIGA WHERE ID = (SELECT max(ID) FROM KNIGA)");
    };
    import("cp866.txt", fileBytes(fixturePath("import/statement_cp866_unnamed.txt")));
    // The seed record and three payments from the file. The two files after it add one each, which
    // makes the 6 at the end.
    EXPECT_EQ(count("KNIGA"), 4);
    EXPECT_EQ(lastRecord(), "Банк ВТБ (ПАО)|2024-09-30|Проценты на остаток за сентябрь");
    import("cr.txt", fileBytes(fixturePath("import/cr_in_purpose_cp1251.txt")));
    EXPECT_EQ(lastRecord(), "ООО \"Клиент Плюс\"|2024-06-03|Оплата по счету 61 за июнь, НДС не облагается");
    import("year.txt", exchange("01.02.24", "10.00", "Оплата"));
    // The two-digit year 24 is read as 2024, while 0024, with its four digits, is refused in the
    // table of bad files above.
    EXPECT_EQ(lastRecord(), "ООО \"Клиент\"|2024-02-01|Оплата");
    EXPECT_EQ(count("KNIGA"), 6);
    expectTablesIntact();
}
