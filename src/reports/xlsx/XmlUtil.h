#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QString>

#include <pugixml.hpp>

// XML plumbing shared by the package, style and sheet code of the workbook layer.
namespace xlsx::detail {

inline constexpr const char* kNsMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
inline constexpr const char* kNsRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
inline constexpr const char* kNsPkgRel = "http://schemas.openxmlformats.org/package/2006/relationships";
inline constexpr const char* kNsTypes = "http://schemas.openxmlformats.org/package/2006/content-types";

inline constexpr std::string_view kXmlDecl =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";

// Attributes kept verbatim in their original order (row and column options).
using AttrList = std::vector<std::pair<QByteArray, QByteArray>>;

// Every failure of the layer goes out as AppError with the file's name in its text.
[[noreturn]] void fail(const QString& text);
QString displayName(const QString& file);
[[noreturn]] void failBroken(const QString& file, const QString& reason);

// What a part's text holds, read without building its tree: its elements, their deepest nesting, and
// the elements of local name `counted` (any prefix).
struct XmlShape {
    qsizetype elements = 0, counted = 0;
    int depth = 0;
};
XmlShape shapeOf(const QByteArray& xml, std::string_view counted = {});

// Parses a part; a syntax error becomes an AppError naming the file, the part and the place. A part
// of more elements or deeper nesting than a workbook may hold is refused before it is parsed.
void parseXml(pugi::xml_document& doc, const QByteArray& bytes, const QString& part, const QString& file);
// The refusal of a loaded workbook that holds more than it may: "Файл "…" не является книгой XLSX: " and
// `what`.
[[noreturn]] void failTooLarge(const QString& file, const QString& what);

// Templates may bind the main namespace to any prefix ("x:row"); after this call the elements of
// namespace `uri` carry no prefix, so the rest of the code can match plain local names.
void normalizeNamespace(pugi::xml_document& doc, const char* uri);

// The value of an attribute `local` in the relationships namespace, whatever its prefix.
QString relAttr(pugi::xml_node node, const char* local = "id");
// Removes the attributes `local` of namespace `uri` (any prefix) from an element.
void removeNsAttr(pugi::xml_node node, const char* local, const char* uri);
// The prefix bound to the relationships namespace on the root, declaring "r" when there is none.
std::string ensureRelPrefix(pugi::xml_node root);

// Finds the child `name` or inserts it where `order` (a null-terminated list of element names)
// says it belongs; Excel rejects parts whose children are out of schema order.
pugi::xml_node childInOrder(pugi::xml_node parent, const char* name, const char* const* order);

// A text equal for two elements exactly when they have the same name, attributes (in any order),
// children and text.
std::string canonicalKey(pugi::xml_node node);

void appendNode(std::string& out, pugi::xml_node node);
std::string documentText(const pugi::xml_document& doc);
QByteArray nodeText(pugi::xml_node node);

void appendAttrValue(std::string& out, std::string_view value);
void appendAttr(std::string& out, std::string_view name, std::string_view value);

inline std::string_view view(const QByteArray& b) {
    return {b.constData(), size_t(b.size())};
}
inline QString qstr(const char* s) {
    return QString::fromUtf8(s);
}

} // namespace xlsx::detail
