#pragma once

#include <array>
#include <functional>
#include <optional>

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringConverter>
#include <QStringDecoder>
#include <QStringView>

class QIODevice;

// How the bytes of a statement file are decoded: a byte-order mark selects UTF-8, UTF-16 or UTF-32,
// and UTF-8 so selected is checked like any other; without one, bytes that are valid UTF-8 are read as
// UTF-8; a 1C file's "Кодировка=DOS" or "Кодировка=Windows" line written in that code page selects code
// page 866 or Windows-1251; bytes that are UTF-8 but for a few damaged sequences are read as UTF-8 and
// marked damaged; anything else is read as Windows-1251, the code page of Russian bank exports, or as
// code page 866 when its Russian letters are the likelier reading of the bytes.
struct StatementEncoding {
    std::optional<QStringConverter::Encoding> unicode; // by a byte-order mark, or UTF-8
    const char* codePage = nullptr;                    // when not unicode
    qsizetype damagedAt = -1; // the offset of the first damaged UTF-8 byte, -1 when none
    int damagedLine = 0;      // the 1-based line that holds it

    // A decoder for the whole file, fed from its first byte. Throws AppError when a code page decoder
    // is unavailable.
    QStringDecoder decoder() const;
    // The character of each byte when the encoding is a code page of one byte per character, as its
    // decoder reads each byte; null otherwise.
    const std::array<char16_t, 256>* byteTable() const;
};

// Tells a file's StatementEncoding from its bytes given in order, piece by piece; most files are told
// by their first lines (`settled`), UTF-8 only by the whole file.
class EncodingScan {
public:
    EncodingScan();
    void feed(QByteArrayView bytes);
    // Nothing later in the file can change the result.
    bool settled() const;
    // The encoding of the bytes fed so far, taken as the whole file.
    StatementEncoding result() const;

private:
    void scanUtf8(QByteArrayView bytes);
    void scanLines(QByteArrayView bytes);
    void keyLineEnded();

    QByteArray head_;  // the first bytes, for a byte-order mark
    QByteArray carry_; // the start of a UTF-8 sequence cut by the end of the last piece
    qsizetype offset_ = 0, valid_ = 0, invalid_ = 0, firstBad_ = -1;
    int lines_ = 1, badLine_ = 0;
    // Bytes that are Russian letters in code page 866 only (0x80-0xAF) and in Windows-1251 only
    // (0xC0-0xDF, 0xF0-0xFF); 0xE0-0xEF are letters in both.
    qsizetype cp866Letters_ = 0, cp1251Letters_ = 0;
    bool lastWasCr_ = false;
    // The "Кодировка=" key at the head of a line, written in Windows-1251 or code page 866, and the code
    // page each first such line names.
    std::array<QByteArray, 2> keys_;
    std::array<const char*, 2> named_{};
    enum class At { LineStart, Head, Value, Rest } at_ = At::LineStart;
    QByteArray lineHead_, value_;
    int keyIndex_ = -1;
    bool valueLong_ = false;
};

// QChar::isSpace, sparing its table look-up for ASCII and Cyrillic, the letters statements are written in.
inline bool isBlank(QChar c) {
    const char16_t u = c.unicode();
    if (u < 0x80) return u == u' ' || (u >= u'\t' && u <= u'\r');
    if (u >= 0x400 && u <= 0x4FF) return false;
    return c.isSpace();
}

// The text without the blanks (isBlank) at its ends, as QStringView::trimmed gives it.
inline QStringView trimmedBlanks(QStringView v) {
    while (!v.isEmpty() && isBlank(v.front()))
        v = v.sliced(1);
    while (!v.isEmpty() && isBlank(v.back()))
        v.chop(1);
    return v;
}

// Decodes a whole statement file as StatementEncoding tells; `damagedAt` receives the index in the text
// of the first damaged character (-1 otherwise).
QString decodeStatementText(const QByteArray& bytes, qsizetype* damagedAt = nullptr);

// Reads a statement file's text a line at a time, holding only the current line and a piece of the
// file: leading and trailing blank lines and blanks are left out; CRLF, LF and CR each end a line, except
// that in a file whose first line ends with LF or CRLF a CR alone is part of the text and reads as a
// blank (a line break inside a purpose of payment); a line of blanks only reads empty. Line numbers are
// the file's, as an editor shows them.
class StatementLines {
public:
    // `onRead` is told the number of bytes of each piece read.
    StatementLines(QIODevice& device, QStringDecoder decoder, std::function<void(qint64)> onRead = {});
    // The same for a file in `encoding`; a one-byte code page is read through its byte table.
    StatementLines(QIODevice& device, const StatementEncoding& encoding,
                   std::function<void(qint64)> onRead = {});
    // The next line into `line`, valid until the next call; false at the end of the text.
    bool next(QStringView* line);
    // The number of the line last given.
    int lineNo() const { return lineNo_; }

private:
    void fill();
    // Whether the line end character at `at` in the text ends a line; a CR that does not is made a blank.
    // The character after a CR must be in the text, unless the file ends there.
    bool endsLine(qsizetype at);
    // From `rel` (an offset from pos_) over blanks: the line ends passed and the offset after the last
    // one; returns the offset of the first other character, -1 when the text ends first.
    qsizetype skipBlanks(qsizetype rel, int* ends, qsizetype* afterLastEnd);

    QIODevice& device_;
    QStringDecoder decoder_;
    const std::array<char16_t, 256>* table_ = nullptr; // used in place of decoder_ when set
    std::function<void(qint64)> onRead_;
    QString buf_;
    qsizetype pos_ = 0;
    bool eof_ = false, started_ = false, done_ = false;
    int blankLines_ = 0, lineNo_ = 0;
    enum class Ends { Unknown, Cr, Lf } ends_ = Ends::Unknown; // told by the first line end
};

// A date as statements write it: "dd.mm.yyyy", or "dd.mm.yy" read in this century; an invalid date for
// anything else, a year below 1000 included.
QDate statementDate(QStringView text);

// "Файл не загружен." closes every message about a file the import refused to read.
QString unreadableMessage(const QString& what);

// A value from the file as a message quotes it: cut after 40 characters and marked with "…", so
// that a line of any length still fits a message box.
QString messageValue(QStringView value);

// Why an amount read from a file cannot be booked, as the end of a message that starts with the
// document's or line's name: "не удалось прочитать сумму «…»." and the like; the empty text when it
// can. A bookable amount is a plain decimal number with a point ("1500", "1500.5"), the only form
// the register's SUMM column turns into a number, above zero, with at most two decimals that are
// not zero and at most 999 999 999.99, the largest amount a card takes. `asWritten` is the value
// as the file writes it, for the message.
QString amountFault(QStringView summ, QStringView asWritten);
