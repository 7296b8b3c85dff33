#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <QByteArray>

#include <pugixml.hpp>

#include "RowSpill.h"
#include "XmlUtil.h"

namespace xlsx::detail {

// The sheet's size in the format: columns A to XFD, rows 1 to 1048576.
inline constexpr int kMaxCols = 16384;
inline constexpr int kMaxRows = 1048576;

enum class CellKind : unsigned char { Empty, Number, Shared, Inline, Str, Bool, Error, Date };

// What few cells carry: a formula or a formatted (rich) inline text, both kept as written.
struct CellExtra {
    QByteArray formula;  // the whole <f> element
    QByteArray richText; // the whole <is> element
};

struct Cell {
    int col = 0;
    int style = 0;
    CellKind kind = CellKind::Empty;
    // Number: its text in C notation; Shared: the index; Inline and Str: the plain UTF-8 text.
    QByteArray value;
    std::unique_ptr<CellExtra> extra;

    Cell() = default;
    Cell(Cell&&) noexcept = default;
    Cell& operator=(Cell&&) noexcept = default;
    Cell(const Cell& o) : col(o.col), style(o.style), kind(o.kind), value(o.value) {
        if (o.extra) extra = std::make_unique<CellExtra>(*o.extra);
    }
    Cell& operator=(const Cell& o) {
        if (this != &o) *this = Cell(o);
        return *this;
    }
};

struct Row {
    int r = 0;
    AttrList attrs; // row options (height, hidden, outline...) as read or set
    std::vector<Cell> cells;

    Cell& cell(int col);
    const Cell* find(int col) const;
};

// The cells of one worksheet, rows indexed by number so that writing row after row stays linear.
class SheetData {
public:
    SheetData() = default;
    SheetData(SheetData&&) noexcept = default;
    SheetData& operator=(SheetData&&) noexcept = default;
    SheetData clone() const;

    Row& row(int r);
    const Row* findRow(int r) const {
        return r > 0 && size_t(r) < rows_.size() ? rows_[size_t(r)].get() : nullptr;
    }
    Cell& cell(int col, int r);
    const Cell* findCell(int col, int r) const;
    Cell* findCell(int col, int r) { return const_cast<Cell*>(std::as_const(*this).findCell(col, r)); }

    int lastRow() const { return rows_.empty() ? 0 : int(rows_.size()) - 1; }
    int maxCol() const { return maxCol_; }
    bool hasFormulas() const { return hasFormulas_; }
    // The range the written cells cover, for <dimension>; false when there are none.
    bool bounds(int* minCol, int* minRow, int* maxCol, int* maxRow) const;

    void load(pugi::xml_node sheetData);
    // The <sheetData> element; with rows handed over, their XML belongs at `*spillAt` of `out`.
    void write(std::string& out, size_t* spillAt) const;
    size_t cellCount() const;

    // Hands the rows above `r` over for good: their XML goes to a temporary file, so that a long
    // sheet does not hold all its cells. Such rows can no longer be read (they read as empty) or
    // changed (AppError).
    void streamRowsBefore(int r);
    int streamedBelow() const { return streamedBelow_; }
    RowSpill* spill() const { return spill_.get(); }

    template <typename F> void forEachCell(F f) {
        for (auto& row : rows_)
            if (row)
                for (Cell& c : row->cells)
                    f(c);
    }

private:
    static void writeRow(std::string& out, const Row& row);

    std::vector<std::unique_ptr<Row>> rows_; // index = row number
    int maxCol_ = -1;
    bool hasFormulas_ = false;
    int streamedBelow_ = 0;
    std::unique_ptr<RowSpill> spill_;
    struct Bounds {
        int minCol = 0, minRow = 0, maxCol = 0, maxRow = 0;
        bool any = false;
    } streamedBounds_; // of the rows handed over
};

// Column letters for writing, cached: "A" for 0.
std::string_view columnLettersView(int col);
// Plain text of an <is> or <si> element (runs joined, phonetic hints left out).
QString richElementText(pugi::xml_node node);

} // namespace xlsx::detail
