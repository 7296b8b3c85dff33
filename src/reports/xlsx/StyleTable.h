#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include <QByteArray>
#include <QString>

#include <pugixml.hpp>

#include "Workbook.h"

namespace xlsx::detail {

// The part styles.xml: kept as parsed XML so that everything a template defines survives, with
// indexes over fonts, borders and cell formats so that equal entries are found instead of added.
class StyleTable {
public:
    StyleTable();
    StyleTable(const StyleTable&) = delete;
    StyleTable& operator=(const StyleTable&) = delete;

    void load(const QByteArray& bytes, const QString& part, const QString& file);
    void copyFrom(const StyleTable& other);
    std::string write() const;

    int xfCount() const { return int(xfs_.items.size()); }
    // The first cell format equal to `xf` (equal formats may repeat in a template).
    int firstEqual(int xf) const;
    int add(const StyleDef& def);
    int withBold(int xf, bool bold);
    int withHAlign(int xf, HAlign align);
    FontInfo fontOf(int xf) const;

    // Identifies the table a workbook was loaded with; tables copied from it, even with formats
    // added since, share it, which is what makes copied style indexes valid.
    quint64 origin() const { return origin_; }

private:
    struct List {
        pugi::xml_node node;
        std::vector<pugi::xml_node> items;
        std::unordered_map<std::string, int> firstByKey;
        std::vector<int> firstEqual;
    };
    void reindex();
    void indexList(List& list, const char* listName, const char* itemName, const char* defaultItem);
    int findOrAppend(List& list, pugi::xml_node candidate);
    pugi::xml_node scratchCopy(pugi::xml_document& scratch, const List& list, int index) const;

    pugi::xml_document doc_;
    List fonts_, borders_, xfs_;
    quint64 origin_;
};

} // namespace xlsx::detail
