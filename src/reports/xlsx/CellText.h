#pragma once

#include <string>
#include <string_view>

#include <QByteArray>
#include <QString>

// How cell values travel between the program's texts and numbers and SpreadsheetML.
namespace xlsx::detail {

// Appends UTF-8 text as XML character data: XML's own escapes plus the SpreadsheetML escape
// _xHHHH_ for CR (a raw CR would come back as LF), for control characters XML 1.0 forbids, and
// for a literal "_xHHHH_" typed by the user (written as "_x005F_xHHHH_").
void appendCellText(std::string& out, std::string_view utf8);
// Whether Excel would trim the text unless told to keep its spaces.
bool needsPreserve(std::string_view utf8);
// Undoes the _xHHHH_ escapes of a text read from a part.
QString decodeCellText(const QString& text);

// The shortest text that reads back as the same double, always with a point.
QByteArray formatNumber(double value);
void appendInt(std::string& out, long long value);
// A number in C notation ("1500", "-0.5", "1e+21"); false for anything else.
bool parseNumber(std::string_view text, double* value);

} // namespace xlsx::detail
