#pragma once

#include <ostream>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QStringList>

// Readable failure messages for Qt values.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QStringList& l, std::ostream* os) {
    *os << '[' << l.join("\", \"").toStdString() << ']';
}
inline void PrintTo(const QJsonArray& a, std::ostream* os) {
    *os << QJsonDocument(a).toJson(QJsonDocument::Compact).toStdString();
}

// Independent readers for the workbooks the layer writes: Debian's Python with openpyxl, and
// LibreOffice headless.

// Runs a Python script (given as text) with arguments; fails the current test and returns an
// empty text when the script fails.
QString runPython(const QString& script, const QStringList& args = {});
// Runs a Python script that prints one JSON object.
QJsonObject pythonJson(const QString& script, const QStringList& args = {});
// Converts a file with LibreOffice headless into `outDir` (its own profile in a temporary HOME);
// returns the converter's output when it fails, an empty text when it succeeds.
QString convertWithLibreOffice(const QString& file, const QString& filter, const QString& outDir);

// What Excel would object to in a saved workbook: parts without a content type, relationships
// to missing parts, worksheet children out of schema order, rows or cells out of order, a wrong
// <dimension>, overlapping merges, a calculation chain, bad sheet titles or defined names.
QStringList auditPackage(const QString& file);

// A small template made by openpyxl: sheet "Раздел I" with merges, widths, heights, print titles
// and area, a footer, a conditional format, a PNG image, fit-to-page, a tab colour and a formula;
// sheet "Справка" with shared texts. Written to `path` whatever its extension.
void makeTemplate(const QString& path);
