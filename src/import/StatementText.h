#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringView>

// Decodes a statement file: a byte-order mark selects UTF-8, UTF-16 or UTF-32; without one, bytes
// that are valid UTF-8 are read as UTF-8; a 1C file's "Кодировка=DOS" or "Кодировка=Windows" line
// written in that code page selects code page 866 or Windows-1251; bytes that are UTF-8 but for a few
// damaged sequences are read as UTF-8 and `damagedAt` receives the index in the text of the first
// damaged character (-1 otherwise); anything else is read as Windows-1251, the code page of Russian
// bank exports. Throws AppError when a code page decoder is unavailable.
QString decodeStatementText(const QByteArray& bytes, qsizetype* damagedAt = nullptr);

// The 1-based number of the line of `text` that holds the character at `index`, counting CRLF, LF
// and CR each as one line end.
int lineNumberAt(QStringView text, qsizetype index);

// The lines of `text` with leading and trailing blank lines and blanks removed; CRLF, LF and CR
// each end a line. The views point into `text`, which must outlive them. `firstLineNo` receives
// the file's 1-based number of the first returned line, so messages can name lines as an editor
// shows them.
QList<QStringView> statementLines(QStringView text, int* firstLineNo = nullptr);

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
