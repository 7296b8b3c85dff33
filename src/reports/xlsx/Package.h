#pragma once

#include <functional>
#include <map>
#include <string_view>
#include <vector>

#include <QByteArray>
#include <QString>

// The OPC package under a workbook: zip entries, relationships and content types.
namespace xlsx::detail {

namespace reltype {
inline const QString officeDocument =
    QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument");
inline const QString extendedProperties =
    QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships/extended-properties");
inline const QString worksheet =
    QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet");
inline const QString chartsheet =
    QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships/chartsheet");
inline const QString dialogsheet =
    QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships/dialogsheet");
inline const QString macrosheet =
    QStringLiteral("http://schemas.microsoft.com/office/2006/relationships/xlMacrosheet");
inline const QString styles =
    QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles");
inline const QString sharedStrings =
    QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings");
inline const QString calcChain =
    QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships/calcChain");
inline const QString vbaProject =
    QStringLiteral("http://schemas.microsoft.com/office/2006/relationships/vbaProject");
inline const QString table =
    QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships/table");
inline const QString coreProperties =
    QStringLiteral("http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties");
inline const QString pivotTable =
    QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships/pivotTable");
} // namespace reltype

namespace ctype {
inline const QString coreProperties =
    QStringLiteral("application/vnd.openxmlformats-package.core-properties+xml");
inline const QString workbook =
    QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml");
inline const QString worksheet =
    QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml");
inline const QString styles =
    QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml");
inline const QString rels = QStringLiteral("application/vnd.openxmlformats-package.relationships+xml");
} // namespace ctype

// A relationship; `target` is the resolved part name (no leading slash) unless it is external.
struct Rel {
    QString id;
    QString type;
    QString target;
    bool external = false;
};

using PartMap = std::map<QString, QByteArray>;

PartMap readZip(const QByteArray& bytes, const QString& file);

class RowSpill;

// A part to pack: `data`, with the rows of `spill` (when given) inserted at `spillAt`.
struct ZipItem {
    QString name;
    std::string_view data;
    RowSpill* spill = nullptr;
    size_t spillAt = 0;
};
// Packs the items and hands the archive to `sink` piece by piece, in order.
void writeZip(const std::vector<ZipItem>& items, const QString& file,
              const std::function<void(const char*, qint64)>& sink);

// "xl/worksheets/sheet1.xml" -> "xl/worksheets/"
QString partFolder(const QString& part);
// "xl/worksheets/sheet1.xml" -> "xl/worksheets/_rels/sheet1.xml.rels"; "" (the package) -> "_rels/.rels"
QString relsPartOf(const QString& part);
QString resolveTarget(const QString& owner, const QString& target);
QString relativeTarget(const QString& owner, const QString& part);

std::vector<Rel> parseRels(const QByteArray& bytes, const QString& owner, const QString& file);
QByteArray writeRels(const std::vector<Rel>& rels, const QString& owner);
const Rel* findRelById(const std::vector<Rel>& rels, const QString& id);
const Rel* findRelByType(const std::vector<Rel>& rels, const QString& type);

// Looks a part up by name, falling back to a case-insensitive match (package names are
// case-insensitive).
PartMap::const_iterator findPart(const PartMap& parts, const QString& name);

struct ContentTypes {
    std::map<QString, QString> defaults;  // lower-case extension -> type
    std::map<QString, QString> overrides; // lower-case part name -> type

    void parse(const QByteArray& bytes, const QString& file);
    QString typeOf(const QString& part) const;
    void setOverride(const QString& part, const QString& type) { overrides[part.toLower()] = type; }
    // The part [Content_Types].xml for exactly these parts; a part without a type gets a default
    // for its extension.
    QByteArray write(const std::vector<QString>& parts) const;
};

} // namespace xlsx::detail
