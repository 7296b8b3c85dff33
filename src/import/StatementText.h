#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringView>

// Decodes a statement file: a byte-order mark selects UTF-8, UTF-16 or UTF-32; without one, bytes
// that are valid UTF-8 are read as UTF-8 and anything else as Windows-1251, the code page of
// Russian bank exports. Throws AppError when the Windows-1251 decoder is unavailable.
QString decodeStatementText(const QByteArray& bytes);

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

// Whether an amount is a plain decimal number with a point ("1500", "1500.5", "-12.00"), the only
// form the register's SUMM column turns into a number.
bool isPlainAmount(QStringView summ);
