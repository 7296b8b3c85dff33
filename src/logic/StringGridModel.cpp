/*
 * Serves cell texts to Qt views out of character blocks kept for each column. setCell() hands a
 * text to store(), which gives up the row's old span and then either shares the span of the row
 * above or appends to the last block; view() turns a span back into text for reading and
 * searching. Replaced and deleted texts stay in the blocks until store() finds enough waste and
 * compacts the column. Changes to the row count reset the model, at once or at the outermost
 * endFill().
 */
#include "StringGridModel.h"

StringGridModel::StringGridModel(int columns, QObject* parent)
    : QAbstractTableModel(parent), cols_(columns), columns_(size_t(qMax(columns, 0))),
      align_(columns, Qt::AlignLeft | Qt::AlignVCenter) {}

int StringGridModel::rowCount(const QModelIndex& parent) const {
    // The table is flat: only the invisible root has rows, a cell has none below it.
    return parent.isValid() ? 0 : rows_;
}
int StringGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : cols_;
}

QVariant StringGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return cell(index.column(), index.row());
    case Qt::TextAlignmentRole:
        return int(align_[index.column()]);
    case RowKindRole:
        // Tested before the heading rule, because a totals row may well have a blank key cell.
        if (totals_) return TotalsRow;
        return isHeadingRow(index.row()) ? HeadingRow : RecordRow;
    case AmountRole:
        for (const CellAmount& a : amounts_)
            if (a.col == index.column() && a.row == index.row()) return a.amount.toPlainString(QLocale::c());
        return {};
    default:
        return {};
    }
}

QVariant StringGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole) return headers_.value(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

// Fills may nest: with two open, only the first begin and the last end reach the views. Each call
// needs its endFill(), or the model stays in the middle of a reset.
void StringGridModel::beginFill() {
    if (filling_++ == 0) beginResetModel();
}

void StringGridModel::endFill() {
    if (--filling_ == 0) endResetModel();
}

void StringGridModel::changed() {
    if (filling_ == 0) {
        beginResetModel();
        endResetModel();
    }
}

void StringGridModel::setRowCount(int rows) {
    rows_ = qMax(0, rows);
    // Amounts are kept apart from the columns; left here, those of dropped rows would show up
    // again once the grid grew.
    std::erase_if(amounts_, [this](const CellAmount& a) { return a.row >= rows_; });
    for (Column& c : columns_) {
        c.spans.resize(size_t(rows_));
        // With no rows left, no span refers to the blocks, so their memory can go.
        if (rows_ == 0) c.clear();
    }
    changed();
}

void StringGridModel::reserveRows(int rows) {
    for (Column& c : columns_)
        c.spans.reserve(size_t(qMax(rows, 0)));
}

QStringView StringGridModel::view(int col, int row) const {
    if (col < 0 || col >= cols_ || row < 0 || row >= rows_) return {};
    const Column& c = columns_[size_t(col)];
    const Span sp = c.spans[size_t(row)];
    // An empty span names block 0 even when the column has no blocks, so at() must not be called
    // for it. The view points into the blocks and holds only until the column is changed.
    return QStringView(sp.size ? c.at(sp) : nullptr, qsizetype(sp.size));
}

QString StringGridModel::cell(int col, int row) const {
    return view(col, row).toString();
}

// An empty text and a cell outside the grid count as blank too.
bool StringGridModel::cellBlank(int col, int row) const {
    for (QChar ch : view(col, row))
        if (!ch.isSpace()) return false;
    return true;
}

namespace {
// A span keeps its offset in 16 bits, so a text has to start at 65535 or before; this block size
// ensures that.
constexpr size_t kBlockChars = 65536;
}

StringGridModel::Span StringGridModel::Column::append(QStringView t) {
    const size_t n = size_t(t.size());
    // A block never grows past its reserved size, so its characters never move.
    if (blocks.empty() || blocks.back().size() + n > kBlockChars) {
        // With 65000 characters held, a text of 536 still fits and one of 537 opens a new block. A
        // text of 70000 gets a block reserved for 70000.
        blocks.emplace_back();
        blocks.back().reserve(qMax(n, kBlockChars));
    }
    std::vector<char16_t>& b = blocks.back();
    Span sp;
    sp.block = quint16(blocks.size() - 1);
    sp.offset = quint16(b.size());
    sp.size = quint32(n);
    b.insert(b.end(), t.utf16(), t.utf16() + n);
    used += n;
    return sp;
}

void StringGridModel::Column::clear() {
    blocks.clear();
    used = unused = 0;
}

// Copies the texts still in use, in row order, into fresh blocks. The old blocks must live until
// the loop ends, since at() reads from them. Empty rows are skipped without forgetting the last
// text, so sharing survives a gap between two rows.
void StringGridModel::Column::compact() {
    Column packed;
    Span previousOld, previousNew;
    for (Span& sp : spans) {
        if (sp.size == 0) {
            sp = Span();
            continue;
        }
        const Span old = sp;
        // Rows that shared one text keep sharing it.
        if (old.block == previousOld.block && old.offset == previousOld.offset &&
            old.size == previousOld.size)
            sp = previousNew;
        else
            sp = packed.append(QStringView(at(old), qsizetype(old.size)));
        previousOld = old;
        previousNew = sp;
    }
    blocks = std::move(packed.blocks);
    used = packed.used;
    unused = 0;
}

void StringGridModel::store(int col, int row, QStringView t) {
    Column& c = columns_[size_t(col)];
    Span& sp = c.spans[size_t(row)];
    c.unused += sp.size;
    // Emptied before any compacting, so that compact() does not carry the replaced text along.
    sp = Span();
    if (t.isEmpty()) return;
    // The same text as the row above (a client, an operation, a book) points to the same characters.
    if (row > 0) {
        const Span above = c.spans[size_t(row) - 1];
        if (above.size == size_t(t.size()) && std::equal(t.utf16(), t.utf16() + t.size(), c.at(above))) {
            sp = above;
            return;
        }
    }
    // Compacting waits until more than half of the characters are waste, which spreads its cost
    // over many writes: with 10000 used, 5000 unused is not enough and 5001 is. The lower limit
    // spares small columns.
    if (c.unused > 4096 && c.unused > c.used / 2) c.compact();
    // The span is looked up and written only after compact() has rewritten the others, so it
    // refers to the new blocks.
    c.spans[size_t(row)] = c.append(t);
}

void StringGridModel::setCell(int col, int row, const QString& text) {
    if (col < 0 || col >= cols_ || row < 0 || row >= rows_) return;
    store(col, row, text);
    if (filling_ == 0) emit dataChanged(index(row, col), index(row, col));
}

void StringGridModel::setAmount(int col, int row, Money amount) {
    if (col < 0 || col >= cols_ || row < 0 || row >= rows_) return;
    // A cell has at most one amount, so a second call replaces the first.
    std::erase_if(amounts_, [&](const CellAmount& a) { return a.col == col && a.row == row; });
    amounts_.push_back({col, row, amount});
}

void StringGridModel::clearCells() {
    amounts_.clear();
    for (Column& c : columns_) {
        std::fill(c.spans.begin(), c.spans.end(), Span());
        c.clear();
    }
    changed();
}

// Only the cell is trimmed: a `text` with blanks around it finds nothing, and an empty one finds
// the first blank cell.
int StringGridModel::findRow(int col, const QString& text) const {
    for (int r = 0; r < rows_; ++r)
        if (cell(col, r).trimmed() == text) return r;
    return -1;
}

QString StringGridModel::neighbourCell(int col, int row) const {
    for (int r = row + 1; r < rows_; ++r)
        if (!cell(col, r).trimmed().isEmpty()) return cell(col, r).trimmed();
    for (int r = row - 1; r >= 0; --r)
        if (!cell(col, r).trimmed().isEmpty()) return cell(col, r).trimmed();
    return QString();
}

void StringGridModel::deleteRow(int row) {
    if (row < 0 || row >= rows_) return;
    for (Column& c : columns_) {
        c.unused += c.spans[size_t(row)].size;
        c.spans.erase(c.spans.begin() + row);
    }
    // The row's own amounts go before the others move up; afterwards the amounts of the next row
    // would carry this number and be erased instead.
    std::erase_if(amounts_, [row](const CellAmount& a) { return a.row == row; });
    for (CellAmount& a : amounts_)
        if (a.row > row) --a.row;
    --rows_;
    changed();
}

void StringGridModel::setAlignment(int col, Qt::Alignment a) {
    if (col >= 0 && col < cols_) align_[col] = a;
}

void StringGridModel::setColumnForeground(int col, quint32 argb) {
    if (col < 0 || col >= cols_) return;
    // Room is taken at the first colour set; the columns not yet given one get 0.
    if (foreground_.size() < size_t(cols_)) foreground_.resize(cols_);
    foreground_[col] = argb;
}

quint32 StringGridModel::columnForeground(int col) const {
    return col >= 0 && size_t(col) < foreground_.size() ? foreground_[size_t(col)] : 0;
}

bool StringGridModel::isHeadingRow(int row) const {
    // Without a key column, at -1, no row is a heading.
    return headingKey_ >= 0 && cellBlank(headingKey_, row);
}
