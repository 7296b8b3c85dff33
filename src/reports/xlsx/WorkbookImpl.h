#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <pugixml.hpp>

#include "Package.h"
#include "SheetData.h"
#include "StyleTable.h"
#include "Workbook.h"
#include "XmlUtil.h"

namespace xlsx {

namespace detail {

struct SharedStrings {
    std::vector<QString> texts;
    std::vector<QByteArray> rich; // the entry as an <is> element when it has formatted runs
};

// Stands in a defined name's formula for the title of the sheet the name belongs to, so that a
// copy's print titles follow whatever title the copy gets.
inline constexpr QChar kOwnTitle = QChar(0x0001);

struct DefinedName {
    AttrList attrs; // everything but localSheetId
    QString formula;
};

struct ColRange {
    int min = 0; // 1-based, as in <col>
    int max = 0;
    AttrList attrs;
};

struct MergeRange {
    int c1, r1, c2, r2;
    bool live = true;
};

// The children of <worksheet> in the order the schema demands.
extern const char* const kSheetOrder[];

double storedWidthForPx(double px);
double pxForStoredWidth(double width);

void setAttr(AttrList& attrs, const QByteArray& name, const QByteArray& value);
void removeAttr(AttrList& attrs, const QByteArray& name);
const QByteArray* findAttr(const AttrList& attrs, const QByteArray& name);

QString rangeText(int c1, int r1, int c2, int r2);
bool parseRange(const QString& text, int* c1, int* r1, int* c2, int* r2);
QString markOwnTitle(const QString& formula, const QString& title);

} // namespace detail

struct Sheet::Impl {
    explicit Impl(Workbook::Impl* owner) : wb(owner) {}

    Workbook::Impl* wb;
    QString title;
    int sheetId = 0;
    QByteArray state; // "hidden", "veryHidden" or empty
    QString relType;
    QString contentType;
    bool hasCells = true; // false for chart and dialog sheets, which are carried as they are

    // The worksheet XML without its cells, columns and merges, which live in the members below
    // and are written back in place of the empty elements left here.
    pugi::xml_document frame;
    detail::SheetData data;
    std::vector<detail::ColRange> cols;
    std::vector<detail::MergeRange> merges;
    std::unordered_map<int, std::vector<int>> mergesByRow;
    std::vector<detail::Rel> rels;
    std::vector<detail::DefinedName> names;
    int declaredRows = 0;
    int declaredCols = 0;
    std::map<int, double> widthMm; // widths set here, returned exactly

    void loadFrame(const QByteArray& bytes, const QString& part, const QString& file);
    void initEmpty();
    void ensurePlaceholders();
    void copyFrom(const Impl& src);
    // The worksheet part; where the rows handed over to data.spill() belong, in `*spillAt`.
    std::string write(bool active, size_t* spillAt) const;

    void checkCell(int col, int row) const;
    void addMerge(int c1, int r1, int c2, int r2);
    detail::ColRange& isolateCol(int col);
    int styleAt(int col, int row) const;
    double defaultColWidth() const;
};

struct Workbook::Impl {
    QString name;          // the file, for error texts
    detail::PartMap parts; // every part not modelled below, as read or copied
    detail::ContentTypes types;
    std::vector<detail::Rel> rootRels;
    QString wbPath;
    pugi::xml_document wbDoc;        // workbook.xml without <sheets> and <definedNames>
    std::vector<detail::Rel> wbRels; // the workbook's relationships other than its sheets
    std::vector<detail::DefinedName> globalNames;
    QString stylesPath;
    detail::StyleTable styles;
    std::shared_ptr<const detail::SharedStrings> sst;
    std::vector<std::unique_ptr<Sheet::Impl>> sheets;
    int nextSheetId = 1;
    // When the program made this workbook (UTC); invalid for a workbook loaded from a file, which
    // keeps its own creation time.
    QDateTime made;

    void initEmpty();
    void load(const QByteArray& bytes, const QString& file);
    void copyStylesFrom(const Impl& other);
    Sheet::Impl& appendSheet(const QString& title);
    Sheet::Impl& appendCopy(const Impl& src, int index, const QString& title);
    // The package, handed to `sink` piece by piece.
    void write(const QString& nameForErrors, const std::function<void(const char*, qint64)>& sink) const;
    QByteArray toBytes(const QString& nameForErrors) const;

    QStringList titlesExcept(const Sheet::Impl* sheet) const;
    QString sharedText(int index) const;

private:
    void loadSheets(const QString& file);
    void loadDefinedNames();
    QString copyPartTree(const Impl& src, const QString& part, std::map<QString, QString>& done);
    QString freePartName(const QString& wanted) const;
    std::string coreProperties(const QByteArray& old, const QDateTime& saved) const;
};

} // namespace xlsx
