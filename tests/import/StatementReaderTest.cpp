#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QStringEncoder>

#include "Printing.h"
#include "StatementReader.h"
#include "StatementText.h"
#include "TestSupport.h"

namespace {

QByteArray readFixture(const QString& name) {
    QFile f(fixturePath(name));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
    return f.readAll();
}

QByteArray cp1251(const QString& text) {
    QStringEncoder enc("windows-1251");
    return enc(text);
}

TEST(StatementText, DecodesByMarkElseUtf8ElseWindows1251) {
    const QString text = QStringLiteral("Сумма=1.00");
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"utf-8 mark", QByteArray("\xEF\xBB\xBF") + text.toUtf8()},
        {"utf-8", text.toUtf8()},
        {"utf-16le mark",
         QByteArray("\xFF\xFE") + QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2)},
        {"windows-1251", cp1251(text)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(decodeStatementText(c.bytes), text) << c.name;
    // One Cyrillic letter at the very end is a cut UTF-8 sequence, not UTF-8.
    EXPECT_EQ(decodeStatementText(QByteArray("Plus \xD0")), QStringLiteral("Plus Р"));

    // The same real statement saved in both encodings reads the same.
    EXPECT_EQ(decodeStatementText(readFixture("samples/1c_vtb24-2016_statement_utf8_crlf.txt")),
              decodeStatementText(readFixture("samples/1c_vtb24-2016_statement_cp1251_crlf.txt")));
}

// A file's first line end tells whether a CR alone ends a line: in a file of CRLF or LF ends it is a
// line break inside a value (a purpose of payment) and reads as a blank.
TEST(StatementText, LinesAreTrimmedAndNumberedAsInTheFile) {
    const struct {
        const char* text;
        QStringList lines;
        int first;
    } cases[] = {
        {" \r\n\n  first\r\nsecond\n\nthird\rpart  \r\nfourth\r\n\r\n",
         {"first", "second", "", "third part  ", "fourth"},
         3},
        {"\n\rfirst\rsecond\n", {"first second"}, 2},
        {"first\rsecond\r\rthird \r\nfourth\n", {"first", "second", "", "third ", "fourth"}, 1},
    };
    for (const auto& c : cases) {
        QBuffer buffer;
        buffer.setData(QByteArray(c.text));
        buffer.open(QIODevice::ReadOnly);
        StatementLines lines(buffer, QStringDecoder(QStringConverter::Utf8));
        QStringList got;
        int first = 0;
        for (QStringView l; lines.next(&l);) {
            if (got.isEmpty()) first = lines.lineNo();
            got << l.toString();
        }
        EXPECT_EQ(got, c.lines) << c.text;
        EXPECT_EQ(first, c.first) << c.text;
    }
}

// The code pages are read through a table of their bytes: every byte must read as the code page's
// decoder reads it, in a file longer than one piece of reading.
TEST(StatementText, CodePageLinesReadEveryByteAsTheDecoder) {
    QByteArray bytes = "x"; // blanks at the ends of a line would be trimmed
    for (int b = 0; b < 256; ++b)
        if (b != '\r' && b != '\n') bytes += char(b);
    bytes += "x\r\n";
    bytes = bytes.repeated(1 << 13); // about 2 MB
    for (const char* codePage : {"windows-1251", "IBM866"}) {
        StatementEncoding encoding;
        encoding.codePage = codePage;
        ASSERT_NE(encoding.byteTable(), nullptr) << codePage;
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        StatementLines lines(buffer, encoding);
        QString read;
        for (QStringView l; lines.next(&l);)
            read += l.toString() + QStringLiteral("\r\n");
        QStringDecoder decoder(codePage);
        EXPECT_EQ(read, decoder(bytes)) << codePage;
    }
}

TEST(ClientBankExchange, CutsDocumentsByTheirSeparators) {
    // Keys ignore letter case, the first line with a key wins, the value runs from the first "=",
    // "КонецРасчСчет" throws away what came before, and what follows "КонецФайла" is ignored.
    const QString text = QStringLiteral(
        "1CClientBankExchange\n"
        "Номер=999\nСекцияРасчСчет\nРасчСчет=111\nКонецРасчСчет\n"
        "СекцияДокумент=Платежное поручение\n"
        "номер=5\nНомер=6\n  ДАТА=01.02.2024  \nсумма=10.00\nПлательщикИНН=1\nПолучательИНН=2\n"
        "Плательщик1= А=Б \nПолучательСчет=111\nНАЗНАЧЕНИЕПЛАТЕЖА=за услуги\nДатаСписано=01.02.2024\n"
        "КонецДокумента\n"
        "КонецФайла\n"
        "СекцияДокумент=Платежное поручение\nНомер=7\nДата=01.02.2024\nСумма=1.00\nПлательщикИНН=1\n");
    QBuffer buffer;
    buffer.setData(cp1251(text));
    buffer.open(QIODevice::ReadOnly);
    const BankStatement s = readBankStatement(buffer, QStringLiteral("выписка.txt"));
    ASSERT_EQ(s.status, BankStatement::Status::Ok) << s.error.toStdString();
    EXPECT_EQ(s.format, BankStatement::Format::ClientBank);
    ASSERT_EQ(s.entries.size(), 1);
    const StatementEntry& e = s.entries[0];
    EXPECT_EQ(e.docNum.value_or("(none)"), "5");
    EXPECT_EQ(e.date, QDate(2024, 2, 1));
    EXPECT_EQ(e.summ, "10.00");
    EXPECT_EQ(e.type, "+") << "the own account outranks ДатаСписано";
    EXPECT_TRUE(e.byInn);
    EXPECT_EQ(e.inn, "1");
    EXPECT_EQ(e.nameLine, " А=Б");
    EXPECT_EQ(e.purpose, "за услуги");
}

} // namespace
