/*
 * Keeps a workbook's styles.xml as a live XML tree and hands out indexes into its lists of fonts,
 * borders and cell formats. Building, loading or copying a tree ends in reindex, which supplies
 * missing entries and maps the canonical text of an entry to its first position. A new format is
 * put together in a scratch document: its font and border are resolved to indexes first, then the
 * format itself is looked up or appended. Existing entries are not edited or reordered, so indexes
 * already stored in cells hold until the tree is replaced.
 */
#include "StyleTable.h"

#include <atomic>
#include <cstring>

#include "CellText.h"
#include "XmlUtil.h"

namespace xlsx::detail {

namespace {

// Child order the schema fixes for styleSheet. The closing nullptr marks the end, as childInOrder
// is not told the length.
const char* const kStyleOrder[] = {"numFmts",    "fonts", "fills",       "borders", "cellStyleXfs", "cellXfs",
                                   "cellStyles", "dxfs",  "tableStyles", "colors",  "extLst",       nullptr};

// Calibri 11 without theme references: a workbook made from nothing has no theme part.
const char kMinimalStyles[] =
    R"(<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
    R"(<fonts count="1"><font><sz val="11"/><color rgb="FF000000"/><name val="Calibri"/><family val="2"/></font></fonts>)"
    R"(<fills count="2"><fill><patternFill patternType="none"/></fill><fill><patternFill patternType="gray125"/></fill></fills>)"
    R"(<borders count="1"><border><left/><right/><top/><bottom/><diagonal/></border></borders>)"
    R"(<cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs>)"
    R"(<cellXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/></cellXfs>)"
    R"(<cellStyles count="1"><cellStyle name="Normal" xfId="0" builtinId="0"/></cellStyles>)"
    R"(<dxfs count="0"/><tableStyles count="0"/></styleSheet>)";

// Numbers go up from 1, and the atomic counter keeps them distinct across threads. Two freshly
// built default tables therefore differ too; equal origins mean that a copy was made.
quint64 newOrigin() {
    static std::atomic<quint64> next{1};
    return next++;
}

// append_attribute does not look for an existing attribute of the name, so without the lookup a
// second one would appear.
void setAttr(pugi::xml_node node, const char* name, const char* value) {
    pugi::xml_attribute a = node.attribute(name);
    if (!a) a = node.append_attribute(name);
    a.set_value(value);
}

// Drops every b child first, including one that says val 0. A bold font then has a single bare b
// at the front, so equal fonts come out alike wherever b stood before.
void setBold(pugi::xml_node font, bool bold) {
    while (pugi::xml_node b = font.child("b"))
        font.remove_child(b);
    if (bold) font.prepend_child("b");
}

// A missing attribute and text that is no number both read as 0, the index of the default entry.
int intAttr(pugi::xml_node node, const char* name) {
    return node.attribute(name).as_int(0);
}

// Null stands for General: callers leave the horizontal attribute out.
const char* alignName(HAlign a) {
    switch (a) {
    case HAlign::Left:
        return "left";
    case HAlign::Center:
        return "center";
    case HAlign::Right:
        return "right";
    case HAlign::General:
        break;
    }
    return nullptr;
}

} // namespace

StyleTable::StyleTable() : origin_(newOrigin()) {
    doc_.load_string(kMinimalStyles);
    reindex();
}

void StyleTable::load(const QByteArray& bytes, const QString& part, const QString& file) {
    parseXml(doc_, bytes, part, file);
    normalizeNamespace(doc_, kNsMain);
    // Checked after the namespace is normalized, because strcmp sees the raw element name with its
    // prefix.
    if (std::strcmp(doc_.document_element().name(), "styleSheet") != 0)
        failBroken(file, QStringLiteral("часть %1 не является таблицей стилей").arg(part));
    // Indexes handed out for the former tree mean nothing in this one, so the table gets a new
    // identity.
    origin_ = newOrigin();
    reindex();
}

// The lists hold node handles into doc_, which reset invalidates, so they are rebuilt. The entries
// keep their positions, which is why the origin can be taken over.
void StyleTable::copyFrom(const StyleTable& other) {
    doc_.reset(other.doc_);
    origin_ = other.origin_;
    reindex();
}

// Collects entries in document order, so a position in items is the index used in the file.
// Entries with keys A, B, A give firstByKey A=0, B=1 and firstEqual 0, 1, 0; the repeat stays,
// since removing it would shift the indexes behind it.
void StyleTable::indexList(List& list, const char* listName, const char* itemName, const char* defaultItem) {
    list = List();
    list.node = childInOrder(doc_.document_element(), listName, kStyleOrder);
    for (pugi::xml_node n : list.node.children(itemName))
        list.items.push_back(n);
    if (list.items.empty()) {
        // A table without entries cannot back the index 0 that every unstyled cell means.
        pugi::xml_document d;
        d.load_string(defaultItem);
        list.items.push_back(list.node.append_copy(d.document_element()));
    }
    for (int i = 0; i < int(list.items.size()); ++i) {
        // emplace leaves a known key alone, so it->second is the earliest equal position, or i
        // itself for new content.
        const auto [it, added] = list.firstByKey.emplace(canonicalKey(list.items[size_t(i)]), i);
        list.firstEqual.push_back(it->second);
    }
}

void StyleTable::reindex() {
    pugi::xml_node root = doc_.document_element();
    indexList(fonts_, "fonts", "font", R"(<font><sz val="11"/><name val="Calibri"/></font>)");
    // Fills need no index because add writes fillId 0. Two entries are supplied, as spreadsheet
    // programs reserve the first two fills for none and gray125.
    pugi::xml_node fills = childInOrder(root, "fills", kStyleOrder);
    if (!fills.child("fill")) {
        pugi::xml_document d;
        d.load_string(
            R"(<f><fill><patternFill patternType="none"/></fill><fill><patternFill patternType="gray125"/></fill></f>)");
        for (pugi::xml_node f : d.document_element().children())
            fills.append_copy(f);
    }
    indexList(borders_, "borders", "border", "<border><left/><right/><top/><bottom/><diagonal/></border>");
    // Cell formats refer to this list through xfId 0, so it needs at least one entry.
    pugi::xml_node styleXfs = childInOrder(root, "cellStyleXfs", kStyleOrder);
    if (!styleXfs.child("xf")) {
        pugi::xml_node xf = styleXfs.append_child("xf");
        for (const char* a : {"numFmtId", "fontId", "fillId", "borderId"})
            setAttr(xf, a, "0");
    }
    indexList(xfs_, "cellXfs", "xf", R"(<xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/>)");
}

// findOrAppend does not touch the count attributes, so they are worked out again before output.
// pugixml nodes are handles, which lets this const method update doc_ in place. Comments and text
// inside a list are not counted.
std::string StyleTable::write() const {
    static const char* const counted[] = {"numFmts", "fonts",      "fills", "borders",    "cellStyleXfs",
                                          "cellXfs", "cellStyles", "dxfs",  "tableStyles"};
    for (const char* name : counted) {
        pugi::xml_node list = doc_.document_element().child(name);
        if (!list) continue;
        int n = 0;
        for (pugi::xml_node c : list.children())
            if (c.type() == pugi::node_element) ++n;
        pugi::xml_attribute count = list.attribute("count");
        if (!count) count = list.prepend_attribute("count");
        count.set_value(n);
    }
    return documentText(doc_);
}

// An index outside the table comes back unchanged.
int StyleTable::firstEqual(int xf) const {
    return xf >= 0 && xf < int(xfs_.firstEqual.size()) ? xfs_.firstEqual[size_t(xf)] : xf;
}

// Returns the lowest equal index, or appends to the tree and all three indexes together to keep
// their positions in step: with 12 entries and no match, the copy becomes index 12. The candidate
// is copied, so its scratch document may go away afterwards.
int StyleTable::findOrAppend(List& list, pugi::xml_node candidate) {
    std::string key = canonicalKey(candidate);
    auto it = list.firstByKey.find(key);
    if (it != list.firstByKey.end()) return it->second;
    const int index = int(list.items.size());
    list.items.push_back(list.node.append_copy(candidate));
    list.firstByKey.emplace(std::move(key), index);
    list.firstEqual.push_back(index);
    return index;
}

// An index out of range falls back to entry 0, which reindex guarantees. Callers change the copy
// because other cells may share the original.
pugi::xml_node StyleTable::scratchCopy(pugi::xml_document& scratch, const List& list, int index) const {
    if (index < 0 || index >= int(list.items.size())) index = 0;
    return scratch.append_copy(list.items[size_t(index)]);
}

// Starts from font 0, so whatever def leaves open follows the workbook's default. The font and
// border must be resolved before the xf that names them. Repeating a def gives the same index.
int StyleTable::add(const StyleDef& def) {
    pugi::xml_document scratch;
    pugi::xml_node font = scratchCopy(scratch, fonts_, 0);
    if (def.fontSize > 0) {
        pugi::xml_node sz = font.child("sz");
        if (!sz) sz = font.prepend_child("sz");
        setAttr(sz, "val", formatNumber(def.fontSize).constData());
    }
    setBold(font, def.bold);
    if (!def.fontName.isEmpty()) {
        pugi::xml_node name = font.child("name");
        if (!name) name = font.append_child("name");
        setAttr(name, "val", def.fontName.toUtf8().constData());
        // The default font's theme reference would override the face named here.
        font.remove_child("scheme");
    }
    const int fontId = findOrAppend(fonts_, font);

    int borderId = 0;
    if (def.thinBorders) {
        pugi::xml_node border = scratch.append_child("border");
        for (const char* side : {"left", "right", "top", "bottom"}) {
            pugi::xml_node s = border.append_child(side);
            setAttr(s, "style", "thin");
            setAttr(s.append_child("color"), "indexed", "64");
        }
        border.append_child("diagonal");
        borderId = findOrAppend(borders_, border);
    }

    pugi::xml_node xf = scratch.append_child("xf");
    // Built-in format 4 is "#,##0.00" in every spreadsheet program; it needs no numFmts entry.
    setAttr(xf, "numFmtId", def.numFormat == NumFormat::Money ? "4" : "0");
    xf.append_attribute("fontId").set_value(fontId);
    setAttr(xf, "fillId", "0");
    xf.append_attribute("borderId").set_value(borderId);
    setAttr(xf, "xfId", "0");
    // An index of 0 means the wanted font equals the default one, so no flag is needed.
    if (fontId != 0) setAttr(xf, "applyFont", "1");
    if (def.numFormat != NumFormat::General) setAttr(xf, "applyNumberFormat", "1");
    if (borderId != 0) setAttr(xf, "applyBorder", "1");
    const char* h = alignName(def.hAlign);
    const char* v = def.vAlign == VAlign::Top ? "top" : def.vAlign == VAlign::Center ? "center" : nullptr;
    if (h || v || def.wrap) {
        setAttr(xf, "applyAlignment", "1");
        pugi::xml_node al = xf.append_child("alignment");
        if (h) setAttr(al, "horizontal", h);
        if (v) setAttr(al, "vertical", v);
        if (def.wrap) setAttr(al, "wrapText", "1");
    }
    return findOrAppend(xfs_, xf);
}

// A format or font index out of range is read as 0. A font without a size keeps the default size
// of FontInfo, and one without a name gives an empty name.
FontInfo StyleTable::fontOf(int xfIndex) const {
    FontInfo info;
    if (xfs_.items.empty() || fonts_.items.empty()) return info;
    if (xfIndex < 0 || xfIndex >= int(xfs_.items.size())) xfIndex = 0;
    int fontId = intAttr(xfs_.items[size_t(xfIndex)], "fontId");
    if (fontId < 0 || fontId >= int(fonts_.items.size())) fontId = 0;
    const pugi::xml_node font = fonts_.items[size_t(fontId)];
    info.name = QString::fromUtf8(font.child("name").attribute("val").value());
    if (pugi::xml_node sz = font.child("sz")) info.size = sz.attribute("val").as_double(info.size);
    const pugi::xml_node b = font.child("b");
    // <b/> means bold; <b val="0"/> (or "false") is written by some programs for regular.
    info.bold = b && b.attribute("val").as_bool(true);
    return info;
}

// Changes only the font: number format, fill, border and alignment come along with the copied xf,
// which then points to a found or added variant of its own font.
int StyleTable::withBold(int xfIndex, bool bold) {
    pugi::xml_document scratch;
    pugi::xml_node xf = scratchCopy(scratch, xfs_, xfIndex);
    pugi::xml_node font = scratchCopy(scratch, fonts_, intAttr(xf, "fontId"));
    setBold(font, bold);
    setAttr(xf, "fontId", std::to_string(findOrAppend(fonts_, font)).c_str());
    setAttr(xf, "applyFont", "1");
    return findOrAppend(xfs_, xf);
}

int StyleTable::withHAlign(int xfIndex, HAlign align) {
    pugi::xml_document scratch;
    pugi::xml_node xf = scratchCopy(scratch, xfs_, xfIndex);
    pugi::xml_node al = xf.child("alignment");
    if (const char* h = alignName(align)) {
        // Goes to the front because the schema wants alignment ahead of the other children of xf.
        if (!al) al = xf.prepend_child("alignment");
        setAttr(al, "horizontal", h);
    } else if (al) {
        // General is expressed by the missing attribute; an alignment element left with nothing
        // else goes too, while wrapping or vertical settings keep it.
        al.remove_attribute("horizontal");
        if (!al.first_attribute() && !al.first_child()) xf.remove_child(al);
    }
    setAttr(xf, "applyAlignment", "1");
    return findOrAppend(xfs_, xf);
}

} // namespace xlsx::detail
