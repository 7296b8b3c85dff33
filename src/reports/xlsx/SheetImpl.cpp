/*
 * Loads, edits and writes one sheet by splitting it into a frame, the XML tree of everything kept
 * as it came, and modelled parts: cells, column ranges and merges. loadFrame moves the modelled
 * elements out of the tree into data, cols and merges, and ensurePlaceholders puts empty elements
 * in their places. write then walks the frame in order, copying ordinary nodes and generating the
 * modelled ones where their placeholders stand. Between the two, addMerge, isolateCol and styleAt
 * work on the model alone. Columns count from 0 in calls but from 1 in ColRange, and rows count
 * from 1.
 */
#include <algorithm>
#include <cmath>
#include <cstring>

#include <QLocale>

#include "CellText.h"
#include "WorkbookImpl.h"

namespace xlsx {

using namespace detail;

namespace detail {

// clang-format off
const char* const kSheetOrder[] = {
    "sheetPr", "dimension", "sheetViews", "sheetFormatPr", "cols", "sheetData", "sheetCalcPr",
    "sheetProtection", "protectedRanges", "scenarios", "autoFilter", "sortState", "dataConsolidate",
    "customSheetViews", "mergeCells", "phoneticPr", "conditionalFormatting", "dataValidations",
    "hyperlinks", "printOptions", "pageMargins", "pageSetup", "headerFooter", "rowBreaks", "colBreaks",
    "customProperties", "cellWatches", "ignoredErrors", "smartTags", "drawing", "legacyDrawing",
    "legacyDrawingHF", "picture", "oleObjects", "controls", "webPublishItems", "tableParts", "extLst",
    nullptr};
// clang-format on

} // namespace detail

namespace {

// The sheetView matters beyond its defaults: write marks the active tab on that element and does
// not create one.
const char kEmptySheet[] =
    R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
    R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
    R"(<sheetViews><sheetView workbookViewId="0"/></sheetViews><sheetFormatPr defaultRowHeight="15"/>)"
    R"(<sheetData/><pageMargins left="0.7" right="0.7" top="0.75" bottom="0.75" header="0.3" footer="0.3"/>)"
    R"(</worksheet>)";

// These are the elements write generates from the model. The list must match the one in
// ensurePlaceholders: loadFrame removes these nodes, and one without a placeholder would vanish
// from the output.
bool isModelled(const char* name) {
    return std::strcmp(name, "dimension") == 0 || std::strcmp(name, "cols") == 0 ||
           std::strcmp(name, "sheetData") == 0 || std::strcmp(name, "mergeCells") == 0;
}

} // namespace

namespace detail {

// The width Excel stores for a column of `px` pixels: first the count of digit widths a person
// would type (7 px digits of Calibri 11, 5 px of padding), then that count with its padding in
// 1/256 of a digit, as the file format keeps it.
double storedWidthForPx(double px) {
    // For 64 px, 59 / 7 rounds to 8.43 digit widths. The next line turns that into 64.01 / 7 * 256
    // = 2340.9, cut to 2340, and returns 2340 / 256 = 9.140625. Below 5 px the count is held at
    // zero.
    const double chars = std::max(0.0, std::trunc((px - 5) / 7 * 100 + 0.5) / 100);
    return std::trunc((chars * 7 + 5) / 7 * 256) / 256;
}

double pxForStoredWidth(double width) {
    // Reverses storedWidthForPx: 9.140625 gives 2340 + 18 = 2358, then 2358 / 256 * 7 = 64.48, cut
    // to 64 px.
    return std::trunc((256 * width + std::trunc(128.0 / 7)) / 256 * 7);
}

// An existing attribute keeps its place in the list and a new one goes to the end, so names stay
// unique as XML demands.
void setAttr(AttrList& attrs, const QByteArray& name, const QByteArray& value) {
    for (auto& [n, v] : attrs)
        if (n == name) {
            v = value;
            return;
        }
    attrs.emplace_back(name, value);
}

void removeAttr(AttrList& attrs, const QByteArray& name) {
    attrs.erase(std::remove_if(attrs.begin(), attrs.end(), [&](const auto& a) { return a.first == name; }),
                attrs.end());
}

// The pointer leads into the list itself and must not be used after attributes are added or
// removed.
const QByteArray* findAttr(const AttrList& attrs, const QByteArray& name) {
    for (const auto& [n, v] : attrs)
        if (n == name) return &v;
    return nullptr;
}

QString rangeText(int c1, int r1, int c2, int r2) {
    // Columns count from 0 and rows from 1, so (0, 1, 2, 5) gives A1:C5.
    return columnLetters(c1) + QString::number(r1) + u':' + columnLetters(c2) + QString::number(r2);
}

// A single reference such as B3 sets both corners to the same cell. Corners come back in the order
// written, so callers must sort them. If only the second half fails to parse, c1 and r1 have
// already been set.
bool parseRange(const QString& text, int* c1, int* r1, int* c2, int* r2) {
    const qsizetype colon = text.indexOf(u':');
    if (colon < 0) {
        if (!parseRef(text, c1, r1)) return false;
        *c2 = *c1;
        *r2 = *r1;
        return true;
    }
    return parseRef(text.left(colon), c1, r1) && parseRef(text.mid(colon + 1), c2, r2);
}

// Replaces the sheet's own title before an exclamation mark with kOwnTitle and copies the rest.
// With the title Data, the formula Data!A1+"Data!" changes only at its start, because the second
// occurrence is inside a string. Titles are compared without regard to case.
QString markOwnTitle(const QString& f, const QString& title) {
    auto nameChar = [](QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'.' || c == u'\\'; };
    QString out;
    const qsizetype n = f.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = f[i];
        if (c == u'"') { // a string literal is copied untouched
            // A doubled quote inside the literal stands for one quote and does not end it, so the
            // scan steps over both. An unclosed literal runs to the end of the formula.
            qsizetype j = i + 1;
            while (j < n && !(f[j] == u'"' && !(j + 1 < n && f[j + 1] == u'"')))
                j += f[j] == u'"' ? 2 : 1;
            out += f.mid(i, j + 1 - i);
            i = j + 1;
        } else if (c == u'\'') {
            // A quoted title is unescaped into name for the comparison, so 'It''s'! matches the
            // title It's. If it does not match, the original text is copied with its quotes and
            // doubled apostrophes.
            qsizetype j = i + 1;
            QString name;
            while (j < n) {
                if (f[j] == u'\'') {
                    if (j + 1 < n && f[j + 1] == u'\'') {
                        name += u'\'';
                        j += 2;
                        continue;
                    }
                    break;
                }
                name += f[j++];
            }
            if (j + 1 < n && f[j + 1] == u'!' && name.compare(title, Qt::CaseInsensitive) == 0)
                out += kOwnTitle;
            else
                out += f.mid(i, j + 1 - i);
            i = j + 1;
        } else if (nameChar(c)) {
            // The whole run of name characters is taken before comparing, so MyData! is not
            // mistaken for the title Data.
            qsizetype j = i;
            while (j < n && nameChar(f[j]))
                ++j;
            const QString token = f.mid(i, j - i);
            if (j < n && f[j] == u'!' && token.compare(title, Qt::CaseInsensitive) == 0)
                out += kOwnTitle;
            else
                out += token;
            i = j;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

} // namespace detail

void Sheet::Impl::initEmpty() {
    frame.load_string(kEmptySheet);
    relType = reltype::worksheet;
    contentType = ctype::worksheet;
    ensurePlaceholders();
}

void Sheet::Impl::ensurePlaceholders() {
    // A sheet without cells has no modelled parts, and write copies its frame unchanged.
    if (!hasCells) return;
    pugi::xml_node root = frame.document_element();
    for (const char* name : {"dimension", "cols", "sheetData", "mergeCells"})
        childInOrder(root, name, kSheetOrder);
}

void Sheet::Impl::loadFrame(const QByteArray& bytes, const QString& part, const QString& file) {
    // A book template has a few hundred rows; a sheet of more is refused before it is parsed, on a
    // count of its <row> tags: building the tree costs far more memory than the text.
    if (hasCells && shapeOf(bytes, "row").counted > kMaxTemplateRows)
        failTooLarge(
            file,
            QStringLiteral("в листе %1 больше %2 строк").arg(part, QLocale().toString(kMaxTemplateRows)));
    parseXml(frame, bytes, part, file);
    normalizeNamespace(frame, kNsMain);
    // For a sheet without cells the parsed tree is all there is to keep, so nothing is moved into
    // the model.
    if (!hasCells) return;
    pugi::xml_node root = frame.document_element();
    if (std::strcmp(root.name(), "worksheet") != 0)
        failBroken(file, QStringLiteral("часть %1 не является листом").arg(part));

    for (pugi::xml_node n = root.first_child(); n;) {
        // The next sibling is fetched first because n may be removed from the tree at the end of
        // this pass.
        pugi::xml_node next = n.next_sibling();
        const std::string_view name = n.name();
        if (name == "sheetData") {
            data.load(n);
        } else if (name == "cols") {
            for (pugi::xml_node c : n.children("col")) {
                ColRange range;
                // Limits stay 1-based as in the file, and a max that is missing or below min
                // becomes min. A range of 3 to 99999 ends at 16384.
                range.min = std::clamp(c.attribute("min").as_int(1), 1, kMaxCols);
                range.max = std::clamp(c.attribute("max").as_int(range.min), range.min, kMaxCols);
                for (pugi::xml_attribute a : c.attributes())
                    if (std::strcmp(a.name(), "min") != 0 && std::strcmp(a.name(), "max") != 0)
                        range.attrs.emplace_back(QByteArray(a.name()), QByteArray(a.value()));
                cols.push_back(std::move(range));
            }
        } else if (name == "mergeCells") {
            for (pugi::xml_node m : n.children("mergeCell")) {
                int c1, r1, c2, r2;
                // Going through addMerge sorts the corners and settles overlaps in the file just
                // as for merges added later. References that do not parse are skipped.
                if (parseRange(qstr(m.attribute("ref").value()), &c1, &r1, &c2, &r2))
                    addMerge(c1, r1, c2, r2);
            }
        } else if (name == "dimension") {
            int c1, r1, c2, r2;
            if (parseRange(qstr(n.attribute("ref").value()), &c1, &r1, &c2, &r2)) {
                // Rows count from 1, so the last number is already the count, while the zero-based
                // column needs one more.
                declaredRows = std::max(r1, r2);
                declaredCols = std::max(c1, c2) + 1;
            }
        }
        if (isModelled(n.name())) root.remove_child(n);
        n = next;
    }
    // isolateCol finds the place for a new range by the first larger min, which works only on a
    // sorted list.
    std::sort(cols.begin(), cols.end(), [](const ColRange& a, const ColRange& b) { return a.min < b.min; });
    // The dimension element may be absent or too small, so the cells actually loaded can raise
    // both counts.
    declaredRows = std::max(declaredRows, data.lastRow());
    declaredCols = std::max(declaredCols, data.maxCol() + 1);
    ensurePlaceholders();
}

// The title is not copied. clone fails if the source has already spilled rows, so copy a sheet
// before streaming it.
void Sheet::Impl::copyFrom(const Impl& src) {
    state = src.state;
    relType = src.relType;
    contentType = src.contentType;
    hasCells = src.hasCells;
    frame.reset(src.frame);
    data = src.data.clone();
    cols = src.cols;
    merges = src.merges;
    // mergesByRow holds positions in merges, so the two must be copied together.
    mergesByRow = src.mergesByRow;
    names = src.names;
    declaredRows = src.declaredRows;
    declaredCols = src.declaredCols;
    widthMm = src.widthMm;
}

void Sheet::Impl::checkCell(int col, int row) const {
    if (!hasCells) fail(QStringLiteral("Лист \"%1\" не содержит ячеек").arg(title));
    if (col < 0 || col >= kMaxCols || row < 1 || row > kMaxRows)
        fail(QStringLiteral("Ячейка за пределами листа \"%1\": столбец %2, строка %3")
                 .arg(title)
                 .arg(col)
                 .arg(row));
}

void Sheet::Impl::addMerge(int c1, int r1, int c2, int r2) {
    if (c1 > c2) std::swap(c1, c2);
    if (r1 > r2) std::swap(r1, r2);
    if (c1 == c2 && r1 == r2) return; // one cell is no merge
    std::vector<int> hits;
    // mergesByRow lists each merge under all its rows, so checking the columns is enough to prove
    // an overlap. The same merge can turn up in several rows, hence the search in hits.
    for (int r = r1; r <= r2; ++r) {
        auto it = mergesByRow.find(r);
        if (it == mergesByRow.end()) continue;
        for (int idx : it->second) {
            const MergeRange& m = merges[size_t(idx)];
            if (m.live && m.c1 <= c2 && c1 <= m.c2 && std::find(hits.begin(), hits.end(), idx) == hits.end())
                hits.push_back(idx);
        }
    }
    // Adding a range that is already live changes nothing, so repeated calls do not pile up dead
    // entries.
    if (hits.size() == 1) {
        const MergeRange& m = merges[size_t(hits[0])];
        if (m.c1 == c1 && m.r1 == r1 && m.c2 == c2 && m.r2 == r2) return;
    }
    // Overlapping ranges make Excel repair the file; the newest merge wins, as it does in Excel.
    for (int idx : hits)
        merges[size_t(idx)].live = false;
    // Replaced merges are only marked dead, never erased, because the positions stored in
    // mergesByRow would shift. Adding B2:C3 over A1:B2 leaves both in merges with only the new one
    // live.
    const int idx = int(merges.size());
    merges.push_back({c1, r1, c2, r2, true});
    for (int r = r1; r <= r2; ++r)
        mergesByRow[r].push_back(idx);
}

// Returns a range covering just this column, splitting a wider one whose attributes all pieces
// inherit. The reference is valid until cols changes again.
ColRange& Sheet::Impl::isolateCol(int col) {
    const int c = col + 1;
    auto it =
        std::find_if(cols.begin(), cols.end(), [c](const ColRange& r) { return r.min <= c && c <= r.max; });
    if (it == cols.end()) {
        auto pos = std::find_if(cols.begin(), cols.end(), [c](const ColRange& r) { return r.min > c; });
        return *cols.insert(pos, ColRange{c, c, {}});
    }
    if (it->min == it->max) return *it;
    const ColRange whole = *it;
    std::vector<ColRange> pieces;
    if (whole.min < c) pieces.push_back({whole.min, c - 1, whole.attrs});
    pieces.push_back({c, c, whole.attrs});
    if (c < whole.max) pieces.push_back({c + 1, whole.max, whole.attrs});
    // The index is worked out before erase and insert invalidate the iterator. For a range of 2 to
    // 5 and col 3, c is 4, the pieces are 2-3, 4-4 and 5-5, and the middle one lies one place
    // further on.
    const auto at = it - cols.begin() + (whole.min < c ? 1 : 0);
    it = cols.erase(it);
    cols.insert(it, pieces.begin(), pieces.end());
    return cols[size_t(at)];
}

int Sheet::Impl::styleAt(int col, int row) const {
    if (const Row* r = data.findRow(row)) {
        // An existing cell decides even with style 0, so it hides the format of its row and
        // column.
        if (const Cell* cell = r->find(col)) return cell->style;
        // An absent cell shows its row's format, else its column's.
        const QByteArray* custom = findAttr(r->attrs, "customFormat");
        if (custom && (*custom == "1" || *custom == "true"))
            if (const QByteArray* s = findAttr(r->attrs, "s")) return s->toInt();
    }
    for (const ColRange& range : cols)
        if (range.min <= col + 1 && col + 1 <= range.max)
            if (const QByteArray* s = findAttr(range.attrs, "style")) return s->toInt();
    return 0;
}

double Sheet::Impl::defaultColWidth() const {
    pugi::xml_node fmt = frame.document_element().child("sheetFormatPr");
    if (pugi::xml_attribute w = fmt.attribute("defaultColWidth")) return w.as_double();
    // A missing element or attribute falls back to 8, because pugixml lets lookups on a null node
    // return the default. That gives 8 * 7 + 5 + 3 = 64 px, stored as 9.140625.
    const int base = fmt.attribute("baseColWidth").as_int(8);
    return storedWidthForPx(base * 7 + 5 + 3); // Excel's 64 px for the usual base of 8
}

// Although const, this edits tabSelected in the frame, which pugixml's node handles allow. spillAt
// is an offset into the returned string, set by data.write when the sheet has rows.
std::string Sheet::Impl::write(bool active, size_t* spillAt) const {
    std::string out;
    out.reserve(data.cellCount() * 48 + 4096);
    out += kXmlDecl;
    pugi::xml_node root = frame.document_element();
    out += '<';
    out += root.name();
    for (pugi::xml_attribute a : root.attributes())
        appendAttr(out, a.name(), a.value());
    out += '>';
    for (pugi::xml_node child : root.children()) {
        const std::string_view name = child.name();
        if (child.type() != pugi::node_element || !hasCells || !isModelled(child.name())) {
            if (name == "sheetViews") {
                // Several selected tabs would open as a group of sheets: only the active one is.
                if (pugi::xml_node view = child.child("sheetView")) {
                    // Removing the attribute before adding it keeps it single when the same sheet
                    // is written again.
                    view.remove_attribute("tabSelected");
                    if (active) view.append_attribute("tabSelected").set_value("1");
                }
            }
            appendNode(out, child);
            continue;
        }
        if (name == "dimension") {
            // bounds leaves these values alone when there are no cells, so an empty sheet is
            // declared as A1.
            int c1 = 0, r1 = 1, c2 = 0, r2 = 1;
            data.bounds(&c1, &r1, &c2, &r2);
            out += "<dimension ref=\"";
            out += columnLettersView(c1);
            appendInt(out, r1);
            if (c1 != c2 || r1 != r2) {
                out += ':';
                out += columnLettersView(c2);
                appendInt(out, r2);
            }
            out += "\"/>";
        } else if (name == "cols") {
            // The schema does not allow a cols element without a col, so an empty list writes
            // nothing.
            if (cols.empty()) continue;
            out += "<cols>";
            const QByteArray defaultWidth = formatNumber(defaultColWidth());
            for (const ColRange& r : cols) {
                out += "<col min=\"";
                appendInt(out, r.min);
                out += "\" max=\"";
                appendInt(out, r.max);
                out += '"';
                // A column without a width is drawn zero wide by Excel.
                if (!findAttr(r.attrs, "width")) appendAttr(out, "width", view(defaultWidth));
                for (const auto& [n, v] : r.attrs)
                    appendAttr(out, view(n), view(v));
                out += "/>";
            }
            out += "</cols>";
        } else if (name == "sheetData") {
            data.write(out, spillAt);
        } else if (name == "mergeCells") {
            // Dead merges remain in the list, so the count attribute must come from the live ones.
            // With none left the element is omitted, since it may not be empty either.
            const auto live =
                std::count_if(merges.begin(), merges.end(), [](const MergeRange& m) { return m.live; });
            if (live == 0) continue;
            out += "<mergeCells count=\"";
            appendInt(out, live);
            out += "\">";
            for (const MergeRange& m : merges) {
                if (!m.live) continue;
                out += "<mergeCell ref=\"";
                out += rangeText(m.c1, m.r1, m.c2, m.r2).toStdString();
                out += "\"/>";
            }
            out += "</mergeCells>";
        }
    }
    out += "</";
    out += root.name();
    out += '>';
    return out;
}

} // namespace xlsx
