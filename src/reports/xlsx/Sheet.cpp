/*
 * Carries out the public calls on a sheet by changing the cell store, the row and column
 * attributes, the style indexes and the XML frame behind `d`. Columns count from 0 and rows from
 * 1. Calls that write a cell check the position, then get the cell from cell(); reading goes
 * through findCell() and copes with a missing one. A cell's kind says how its value is to be read,
 * so the two are set together, and `extra` is cleared whenever new content replaces the old.
 */
#include <algorithm>
#include <cmath>

#include <QLocale>

#include "CellText.h"
#include "WorkbookImpl.h"

namespace xlsx {

using namespace detail;

// ---- Sheet ----

QString Sheet::title() const {
    return d->title;
}

void Sheet::setTitle(const QString& title) {
    d->title = correctSheetTitle(title, d->wb->titlesExcept(d));
}

// Declaring fewer rows than are filled hides nothing, since the larger number wins.
int Sheet::rowCount() const {
    return std::max(d->declaredRows, d->data.lastRow());
}

void Sheet::setRowCount(int rows) {
    d->declaredRows = std::clamp(rows, 0, kMaxRows);
}

void Sheet::streamRowsBefore(int row) {
    if (d->hasCells) d->data.streamRowsBefore(row);
}

int Sheet::colCount() const {
    return std::max(d->declaredCols, d->data.maxCol() + 1);
}

void Sheet::setColCount(int cols) {
    d->declaredCols = std::clamp(cols, 0, kMaxCols);
}

// The style is left alone, so new text takes on the formatting the cell already has.
void Sheet::setText(int col, int row, const QString& text) {
    d->checkCell(col, row);
    Cell& c = d->data.cell(col, row);
    c.kind = CellKind::Inline;
    c.value = text.toUtf8();
    c.extra.reset();
}

void Sheet::setTextUtf8(int col, int row, std::string_view utf8) {
    const QByteArrayView bytes(utf8.data(), qsizetype(utf8.size()));
    // Valid bytes are stored without a detour through QString. Invalid ones take that detour,
    // which puts U+FFFD in their place, so that the cell holds valid UTF-8 either way.
    if (!bytes.isValidUtf8()) {
        setText(col, row, QString::fromUtf8(bytes));
        return;
    }
    d->checkCell(col, row);
    Cell& c = d->data.cell(col, row);
    c.kind = CellKind::Inline;
    c.value = bytes.toByteArray();
    c.extra.reset();
}

void Sheet::setInteger(int col, int row, qint64 value) {
    d->checkCell(col, row);
    Cell& c = d->data.cell(col, row);
    c.kind = CellKind::Number;
    c.value = QByteArray::number(value);
    c.extra.reset();
}

void Sheet::setNumber(int col, int row, double value) {
    d->checkCell(col, row);
    Cell& c = d->data.cell(col, row);
    c.extra.reset();
    if (!std::isfinite(value)) {
        // The format has no infinity or NaN; Excel's own result for them is this error.
        c.kind = CellKind::Error;
        c.value = QByteArrayLiteral("#NUM!");
        return;
    }
    c.kind = CellKind::Number;
    c.value = formatNumber(value);
}

namespace {
void refOrFail(const QString& ref, int* col, int* row) {
    if (!parseRef(ref, col, row)) fail(QStringLiteral("Неверный адрес ячейки: \"%1\"").arg(ref));
}
} // namespace

void Sheet::setText(const QString& ref, const QString& text) {
    int col, row;
    refOrFail(ref, &col, &row);
    setText(col, row, text);
}

void Sheet::setInteger(const QString& ref, qint64 value) {
    int col, row;
    refOrFail(ref, &col, &row);
    setInteger(col, row, value);
}

void Sheet::setNumber(const QString& ref, double value) {
    int col, row;
    refOrFail(ref, &col, &row);
    setNumber(col, row, value);
}

QString Sheet::text(int col, int row) const {
    const Cell* c = d->data.findCell(col, row);
    if (!c) return {};
    switch (c->kind) {
    case CellKind::Empty:
        return {};
    case CellKind::Shared:
        // A shared cell holds the index of its string, not the text.
        return d->wb->sharedText(c->value.toInt());
    case CellKind::Number: {
        double v = 0;
        // Goes through a double so that a stored "1.50" reads as "1.5"; a value that does not
        // parse is returned as it stands.
        return parseNumber(view(c->value), &v) ? QString::fromLatin1(formatNumber(v))
                                               : QString::fromUtf8(c->value);
    }
    default:
        return QString::fromUtf8(c->value);
    }
}

QString Sheet::text(const QString& ref) const {
    int col, row;
    refOrFail(ref, &col, &row);
    return text(col, row);
}

// Returns 0 for a missing cell and for text that is no number, so the result alone does not tell
// these from a real zero.
double Sheet::number(int col, int row) const {
    const Cell* c = d->data.findCell(col, row);
    if (!c || c->kind == CellKind::Empty) return 0;
    double v = 0;
    if (c->kind == CellKind::Number || c->kind == CellKind::Bool)
        return parseNumber(view(c->value), &v) ? v : 0;
    const QString t = text(col, row).trimmed();
    // C notation is tried before the user's locale, so "1.5" means the same everywhere; "1,5" is
    // then understood where the locale has a decimal comma.
    if (parseNumber(view(t.toUtf8()), &v)) return v;
    bool ok = false;
    v = QLocale().toDouble(t, &ok);
    return ok ? v : 0;
}

int Sheet::style(int col, int row) const {
    return d->styleAt(col, row);
}

FontInfo Sheet::font(int col, int row) const {
    return d->wb->styles.fontOf(d->styleAt(col, row));
}

void Sheet::setStyle(int col, int row, int xf) {
    d->checkCell(col, row);
    // Checked before cell() is called, so a wrong number leaves no trace in the sheet.
    if (xf < 0 || xf >= d->wb->styles.xfCount())
        fail(QStringLiteral("Нет стиля ячеек с номером %1 (лист \"%2\")").arg(xf).arg(d->title));
    d->data.cell(col, row).style = xf;
}

void Sheet::copyCellStyle(int srcCol, int srcRow, int dstCol, int dstRow) {
    d->checkCell(dstCol, dstRow);
    const int xf = d->wb->styles.firstEqual(d->styleAt(srcCol, srcRow));
    d->data.cell(dstCol, dstRow).style = xf;
}

void Sheet::merge(int leftCol, int topRow, int rightCol, int bottomRow) {
    d->checkCell(leftCol, topRow);
    d->checkCell(rightCol, bottomRow);
    d->addMerge(leftCol, topRow, rightCol, bottomRow);
}

QStringList Sheet::mergedRanges() const {
    QStringList out;
    for (const MergeRange& m : d->merges)
        if (m.live) out << rangeText(m.c1, m.r1, m.c2, m.r2);
    return out;
}

void Sheet::setRowHeightPx(int row, double px) {
    // At 96 pixels to the inch a pixel is 0.75 pt, so 20 px are 15 pt or about 5.29 mm, which
    // setRowHeightMm() turns back into 15 pt.
    setRowHeightMm(row, px * 0.75 * 25.4 / 72);
}

void Sheet::setRowHeightMm(int row, double mm) {
    d->checkCell(0, row);
    Row& r = d->data.row(row);
    // Points, as the format keeps them; hundredths are all Excel itself stores.
    const double pt = std::clamp(mm * 72 / 25.4, 0.0, 409.0);
    // For 10 mm the height is 28.3465 pt, stored as 28.35.
    setAttr(r.attrs, "ht", formatNumber(std::round(pt * 100) / 100));
    setAttr(r.attrs, "customHeight", "1");
}

void Sheet::setColWidthMm(int col, double mm) {
    d->checkCell(col, 1);
    ColRange& r = d->isolateCol(col);
    // For 25.4 mm this asks for the width of 96 px. A negative width counts as 0, and 255 is the
    // most the format allows.
    const double width = std::min(255.0, storedWidthForPx(std::max(0.0, mm) / 25.4 * 96));
    setAttr(r.attrs, "width", formatNumber(width));
    setAttr(r.attrs, "customWidth", "1");
    // Remembers the caller's figure, so that colWidthMm() returns it and not one converted back
    // from the stored width.
    d->widthMm[col] = mm;
}

double Sheet::colWidthMm(int col) const {
    auto exact = d->widthMm.find(col);
    if (exact != d->widthMm.end()) return exact->second;
    double width = d->defaultColWidth();
    // Ranges count columns from 1, so column 2 is looked for as 3. Without a range that has a
    // width the default stays, and of several matches the last one counts.
    for (const ColRange& r : d->cols)
        if (r.min <= col + 1 && col + 1 <= r.max)
            if (const QByteArray* w = findAttr(r.attrs, "width")) width = w->toDouble();
    return pxForStoredWidth(width) * 25.4 / 96;
}

void Sheet::setColAutoFit(int col, bool on) {
    d->checkCell(col, 1);
    ColRange& r = d->isolateCol(col);
    if (on)
        setAttr(r.attrs, "bestFit", "1");
    else
        removeAttr(r.attrs, "bestFit");
}

// Turns text into a number only if it is written plainly: "-12.50" is converted, while "1,5",
// "+3", "1e5", "-" and an empty text stay as they are. A missing cell is not created.
void Sheet::markAsNumber(int col, int row) {
    Cell* c = d->data.findCell(col, row);
    if (!c || (c->kind != CellKind::Inline && c->kind != CellKind::Shared && c->kind != CellKind::Str))
        return;
    const QString t = text(col, row).trimmed();
    // Digits with at most one decimal point, and a sign for negative amounts.
    qsizetype i = t.startsWith(u'-') ? 1 : 0;
    bool digits = false, point = false;
    for (; i < t.size(); ++i) {
        if (t[i] >= u'0' && t[i] <= u'9')
            digits = true;
        else if (t[i] == u'.' && !point)
            point = true;
        else
            return;
    }
    double v = 0;
    // Only ASCII characters get past the loop, so toLatin1() loses nothing.
    if (!digits || !parseNumber(view(t.toLatin1()), &v)) return;
    c->kind = CellKind::Number;
    c->value = formatNumber(v);
    c->extra.reset();
}

void Sheet::setCellHAlign(int col, int row, HAlign a) {
    d->checkCell(col, row);
    // The new index is worked out before cell() is called, so styleAt() sees the sheet as it was.
    const int xf = d->wb->styles.withHAlign(d->styleAt(col, row), a);
    d->data.cell(col, row).style = xf;
}

void Sheet::setCellBold(int col, int row, bool bold) {
    d->checkCell(col, row);
    const int xf = d->wb->styles.withBold(d->styleAt(col, row), bold);
    d->data.cell(col, row).style = xf;
}

} // namespace xlsx

namespace xlsx {

void Sheet::setPageSetup(bool landscape, const QString& footer) {
    pugi::xml_node root = d->frame.document_element();
    // The worksheet schema fixes the order of these elements, so they are placed by kSheetOrder
    // and not simply appended.
    pugi::xml_node pr = childInOrder(root, "sheetPr", detail::kSheetOrder);
    pugi::xml_node fit = pr.child("pageSetUpPr");
    if (!fit) fit = pr.append_child("pageSetUpPr");
    (fit.attribute("fitToPage") ? fit.attribute("fitToPage") : fit.append_attribute("fitToPage"))
        .set_value("1");
    pugi::xml_node margins = childInOrder(root, "pageMargins", detail::kSheetOrder);
    const std::pair<const char*, const char*> m[] = {{"left", "0.5"},   {"right", "0.5"},  {"top", "0.6"},
                                                     {"bottom", "0.6"}, {"header", "0.3"}, {"footer", "0.3"}};
    for (const auto& [name, value] : m)
        (margins.attribute(name) ? margins.attribute(name) : margins.append_attribute(name)).set_value(value);
    pugi::xml_node setup = childInOrder(root, "pageSetup", detail::kSheetOrder);
    // Clears what the sheet had before, so that an old scale or printer reference does not mix
    // with the new settings.
    setup.remove_attributes();
    setup.append_attribute("paperSize").set_value("9");
    setup.append_attribute("orientation").set_value(landscape ? "landscape" : "portrait");
    // One page wide and, with 0 for the height, as many pages long as the rows need. Both count
    // only because fitToPage is set above.
    setup.append_attribute("fitToWidth").set_value("1");
    setup.append_attribute("fitToHeight").set_value("0");
    // An empty footer leaves the present header and footer untouched; a given one replaces them
    // both.
    if (!footer.isEmpty()) {
        pugi::xml_node hf = childInOrder(root, "headerFooter", detail::kSheetOrder);
        hf.remove_children();
        hf.append_child("oddFooter").text().set(footer.toUtf8().constData());
    }
}

void Sheet::setPrintTitleRows(int firstRow, int lastRow) {
    const QByteArray name("_xlnm.Print_Titles");
    auto& names = d->names;
    // Drops the earlier entry first, so that repeated calls leave one print title range, the last.
    names.erase(std::remove_if(names.begin(), names.end(),
                               [&](const detail::DefinedName& n) {
                                   const QByteArray* v = detail::findAttr(n.attrs, "name");
                                   return v && *v == name;
                               }),
                names.end());
    detail::DefinedName n;
    n.attrs.emplace_back(QByteArray("name"), name);
    // Rows 1 and 2 give "!$1:$2" after kOwnTitle, which stands where the formula has the sheet's
    // name. arg() applies to the second literal alone, before the two are joined.
    n.formula = QString(detail::kOwnTitle) + QStringLiteral("!$%1:$%2").arg(firstRow).arg(lastRow);
    names.push_back(std::move(n));
}

} // namespace xlsx
