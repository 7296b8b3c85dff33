/*
 * Keeps a worksheet's cells as sparse rows, fills them from a parsed sheetData element and turns
 * them back into XML. load goes through row and cell, which create whatever is absent, and
 * writeRow produces the XML of one row for both write and streamRowsBefore. Once streamRowsBefore
 * has moved rows to the spill, row refuses them, bounds falls back on the range recorded as they
 * left, and write reports the offset where their XML belongs. Everything relies on a row's cells
 * being sorted by column and on a row's index being its number.
 */
#include "SheetData.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "CellText.h"
#include "Workbook.h"

namespace xlsx::detail {

namespace {

// An entry holds up to three letters, then their count in byte 3, so the text has no terminator.
// Three are enough: the last column, index 16383, is XFD.
struct LetterTable {
    std::vector<std::array<char, 4>> letters;
    LetterTable() : letters(kMaxCols) {
        for (int i = 0; i < kMaxCols; ++i) {
            const QByteArray l = columnLetters(i).toLatin1();
            std::memcpy(letters[size_t(i)].data(), l.constData(), size_t(l.size()));
            letters[size_t(i)][3] = char(l.size());
        }
    }
};

// The column of an A1 reference, or -1.
int refColumn(const char* ref) {
    // The letters form a base-26 number with A as 1. For AB12, A gives 1, B gives 1 * 26 + 2 = 28,
    // the digit ends the loop and the zero-based result is 27.
    int col = 0, n = 0;
    for (; *ref; ++ref, ++n) {
        char c = *ref;
        if (c == '$') continue;
        if (c >= 'a' && c <= 'z') c = char(c - 32);
        if (c < 'A' || c > 'Z') break;
        col = col * 26 + (c - 'A' + 1);
        // Leaving inside the loop keeps a long run of letters from overflowing the int. XFD comes
        // to exactly 16384 and passes.
        if (col > kMaxCols) return -1;
    }
    return col > 0 ? col - 1 : -1;
}

CellKind kindOf(const char* t) {
    switch (t[0]) {
    case '\0':
        return CellKind::Number;
    case 'n':
        return CellKind::Number;
    case 's':
        // Both "s" and "str" start with this letter, so only the full comparison tells a shared
        // index from a formula's text.
        return std::strcmp(t, "s") == 0 ? CellKind::Shared : CellKind::Str;
    case 'i':
        return CellKind::Inline;
    case 'b':
        return CellKind::Bool;
    case 'e':
        return CellKind::Error;
    case 'd':
        return CellKind::Date;
    default:
        return CellKind::Number;
    }
}

const char* typeAttr(CellKind k) {
    switch (k) {
    case CellKind::Shared:
        return " t=\"s\"";
    case CellKind::Inline:
        return " t=\"inlineStr\"";
    case CellKind::Str:
        return " t=\"str\"";
    case CellKind::Bool:
        return " t=\"b\"";
    case CellKind::Error:
        return " t=\"e\"";
    case CellKind::Date:
        return " t=\"d\"";
    default:
        return "";
    }
}

QByteArray utf8(const QString& s) {
    return s.toUtf8();
}

} // namespace

std::string_view columnLettersView(int col) {
    // Built on the first call and kept until the program ends, so the returned views stay valid.
    // col must lie in 0 to kMaxCols - 1; it is not checked here.
    static const LetterTable table;
    const auto& l = table.letters[size_t(col)];
    return {l.data(), size_t(l[3])};
}

QString richElementText(pugi::xml_node node) {
    QString text;
    for (pugi::xml_node c : node.children()) {
        if (std::strcmp(c.name(), "t") == 0)
            text += QString::fromUtf8(c.child_value());
        else if (std::strcmp(c.name(), "r") == 0)
            text += QString::fromUtf8(c.child("t").child_value());
    }
    return decodeCellText(text);
}

Cell& Row::cell(int col) {
    // A column past the last one is appended without a search, so filling a row from left to right
    // stays cheap.
    if (cells.empty() || cells.back().col < col) {
        if (cells.capacity() == cells.size()) cells.reserve(std::max<size_t>(8, cells.size() * 2));
        cells.emplace_back().col = col;
        return cells.back();
    }
    auto it =
        std::lower_bound(cells.begin(), cells.end(), col, [](const Cell& c, int v) { return c.col < v; });
    if (it != cells.end() && it->col == col) return *it;
    // Inserting at the lower bound keeps the cells sorted. It shifts the cells behind it, so a
    // Cell reference obtained earlier from this row must not be used afterwards.
    it = cells.emplace(it);
    it->col = col;
    return *it;
}

const Cell* Row::find(int col) const {
    if (cells.empty() || cells.back().col < col) return nullptr;
    if (cells.back().col == col) return &cells.back();
    auto it =
        std::lower_bound(cells.begin(), cells.end(), col, [](const Cell& c, int v) { return c.col < v; });
    return it != cells.end() && it->col == col ? &*it : nullptr;
}

SheetData SheetData::clone() const {
    // Spilled rows exist only as XML and cannot be copied back into cells. Without a spill,
    // streamedBelow_ and streamedBounds_ still have their initial values, so the copy need not set
    // them.
    if (spill_) fail(QStringLiteral("Лист, строки которого уже записаны, нельзя скопировать"));
    SheetData copy;
    copy.rows_.resize(rows_.size());
    for (size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i]) copy.rows_[i] = std::make_unique<Row>(*rows_[i]);
    copy.maxCol_ = maxCol_;
    copy.hasFormulas_ = hasFormulas_;
    return copy;
}

Row& SheetData::row(int r) {
    if (r < streamedBelow_) fail(QStringLiteral("Строка %1 листа уже записана, её нельзя изменить").arg(r));
    // Skipped row numbers become null pointers. Rows are allocated one by one, so a Row reference
    // survives this resize.
    if (size_t(r) >= rows_.size()) rows_.resize(size_t(r) + 1);
    std::unique_ptr<Row>& p = rows_[size_t(r)];
    if (!p) {
        p = std::make_unique<Row>();
        p->r = r;
    }
    return *p;
}

Cell& SheetData::cell(int col, int r) {
    if (col > maxCol_) maxCol_ = col;
    return row(r).cell(col);
}

const Cell* SheetData::findCell(int col, int r) const {
    const Row* row = findRow(r);
    return row ? row->find(col) : nullptr;
}

bool SheetData::bounds(int* minCol, int* minRow, int* maxCol, int* maxRow) const {
    // Spilled rows lie above those still in memory, so their range is the starting point and the
    // loop never has to lower minRow.
    bool any = streamedBounds_.any;
    if (any) {
        *minCol = streamedBounds_.minCol;
        *minRow = streamedBounds_.minRow;
        *maxCol = streamedBounds_.maxCol;
        *maxRow = streamedBounds_.maxRow;
    }
    for (const auto& row : rows_) {
        if (!row || row->cells.empty()) continue;
        if (!any) {
            *minRow = row->r;
            *minCol = row->cells.front().col;
            *maxCol = row->cells.back().col;
            any = true;
        }
        *maxRow = row->r;
        *minCol = std::min(*minCol, row->cells.front().col);
        *maxCol = std::max(*maxCol, row->cells.back().col);
    }
    // Without any cells the outputs keep the values the caller gave them.
    return any;
}

size_t SheetData::cellCount() const {
    size_t n = 0;
    for (const auto& row : rows_)
        if (row) n += row->cells.size();
    return n;
}

void SheetData::load(pugi::xml_node sheetData) {
    int prevRow = 0;
    for (pugi::xml_node rowNode : sheetData.children("row")) {
        int r = rowNode.attribute("r").as_int(0);
        if (r <= 0) r = prevRow + 1; // rows may omit their number: they follow the previous one
        if (r > kMaxRows) break;
        prevRow = r;
        Row& row = this->row(r);
        for (pugi::xml_attribute a : rowNode.attributes()) {
            const char* n = a.name();
            // The number is written from Row::r, and spans is dropped because added cells could
            // make it wrong.
            if (std::strcmp(n, "r") == 0 || std::strcmp(n, "spans") == 0) continue;
            row.attrs.emplace_back(QByteArray(n), QByteArray(a.value()));
        }
        int prevCol = -1;
        for (pugi::xml_node c : rowNode.children("c")) {
            int col = -1;
            if (pugi::xml_attribute ref = c.attribute("r")) col = refColumn(ref.value());
            if (col < 0) col = prevCol + 1;
            if (col >= kMaxCols) break;
            prevCol = col;
            Cell& cell = this->cell(col, r);
            cell.style = std::max(0, c.attribute("s").as_int(0));
            cell.kind = kindOf(c.attribute("t").value());
            // A repeated reference returns the existing cell, so its old formula or rich text must
            // go for the later one to replace it.
            cell.extra.reset();
            pugi::xml_node v = c.child("v");
            if (pugi::xml_node f = c.child("f")) {
                cell.extra = std::make_unique<CellExtra>();
                cell.extra->formula = nodeText(f);
                hasFormulas_ = true;
            }
            switch (cell.kind) {
            case CellKind::Inline: {
                pugi::xml_node is = c.child("is");
                cell.value = utf8(richElementText(is));
                // value holds only the plain text, so the whole element is kept as well to
                // preserve runs and phonetic hints.
                if (is.child("r") || is.child("rPh")) {
                    if (!cell.extra) cell.extra = std::make_unique<CellExtra>();
                    cell.extra->richText = nodeText(is);
                }
                break;
            }
            // An empty v counts as a value for this kind, because a formula can result in empty
            // text.
            case CellKind::Str:
                cell.value = utf8(decodeCellText(QString::fromUtf8(v.child_value())));
                break;
            default:
                cell.value = QByteArray(v.child_value());
            }
            // An empty <v/> is no value (some writers give one to every formula).
            if ((!v || (!*v.child_value() && cell.kind != CellKind::Str)) && cell.kind != CellKind::Inline)
                cell.kind = CellKind::Empty;
        }
    }
}

void SheetData::write(std::string& out, size_t* spillAt) const {
    if (rows_.empty() && !spill_) {
        out += "<sheetData/>";
        return;
    }
    // The offset lies just after the opening tag because spilled rows have lower numbers than
    // those written here, and rows must ascend.
    out += "<sheetData>";
    *spillAt = out.size();
    for (const auto& rowPtr : rows_)
        if (rowPtr) writeRow(out, *rowPtr);
    out += "</sheetData>";
}

void SheetData::streamRowsBefore(int r) {
    // Clamping leaves rows that do not exist yet open: with rows up to 10, a call with 50 sets
    // streamedBelow_ to 11, and row 11 can still be added.
    r = std::min(r, int(rows_.size()));
    if (r <= streamedBelow_) return;
    if (!spill_) spill_ = std::make_unique<RowSpill>();
    for (int i = std::max(streamedBelow_, 1); i < r; ++i) {
        std::unique_ptr<Row>& row = rows_[size_t(i)];
        if (!row) continue;
        if (!row->cells.empty()) {
            Bounds& b = streamedBounds_;
            if (!b.any) {
                b = {row->cells.front().col, i, row->cells.back().col, i, true};
            } else {
                b.minCol = std::min(b.minCol, row->cells.front().col);
                b.maxCol = std::max(b.maxCol, row->cells.back().col);
                b.maxRow = i;
            }
        }
        writeRow(spill_->buffer(), *row);
        spill_->append();
        row.reset();
    }
    streamedBelow_ = r;
}

void SheetData::writeRow(std::string& out, const Row& row) {
    // A row with options but no cells is still written, or its height or hidden state would be
    // lost.
    if (row.cells.empty() && row.attrs.empty()) return;
    out += "<row r=\"";
    appendInt(out, row.r);
    out += '"';
    for (const auto& [n, v] : row.attrs)
        appendAttr(out, view(n), view(v));
    out += '>';
    for (const Cell& c : row.cells) {
        if (c.kind == CellKind::Empty && c.style == 0 && !c.extra) continue;
        out += "<c r=\"";
        out += columnLettersView(c.col);
        appendInt(out, row.r);
        out += '"';
        if (c.style > 0) {
            out += " s=\"";
            appendInt(out, c.style);
            out += '"';
        }
        if (c.kind == CellKind::Empty && !c.extra) {
            out += "/>";
            continue;
        }
        out += typeAttr(c.kind);
        out += '>';
        if (c.kind == CellKind::Inline) {
            // The stored element takes precedence over value, so a change to value shows only once
            // richText is cleared.
            if (c.extra && !c.extra->richText.isEmpty()) {
                out += view(c.extra->richText);
            } else {
                const std::string_view text = view(c.value);
                out += needsPreserve(text) ? "<is><t xml:space=\"preserve\">" : "<is><t>";
                appendCellText(out, text);
                out += "</t></is>";
            }
        } else {
            // The formula comes before v, as the schema requires. An Empty cell with a formula
            // gets neither a type nor a v.
            if (c.extra) out += view(c.extra->formula);
            if (c.kind != CellKind::Empty) {
                out += "<v>";
                appendCellText(out, view(c.value));
                out += "</v>";
            }
        }
        out += "</c>";
    }
    out += "</row>";
}

} // namespace xlsx::detail
