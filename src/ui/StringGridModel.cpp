/*
 * Keeps a grid of strings row by row in one vector and serves it to Qt's views as a table model.
 * Column c of row r is element r * cols_ + c: with 5 columns, column 2 of row 3 is element 17.
 * Changes to cells and rows are announced at once, unless a beginFill() is open; then one model
 * reset covers them. The methods here take the column first, QModelIndex the row first.
 */
#include "StringGridModel.h"

StringGridModel::StringGridModel(int columns, QObject* parent)
    : QAbstractTableModel(parent), cols_(columns), align_(columns, Qt::AlignLeft | Qt::AlignVCenter) {}

// Views also ask for the children of a cell; a flat table must answer none for any valid parent.
int StringGridModel::rowCount(const QModelIndex& parent) const {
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
        // Tested first, so a totals row with a blank key column is not taken for a heading.
        if (totals_) return TotalsRow;
        return isHeadingRow(index.row()) ? HeadingRow : RecordRow;
    case Qt::ForegroundRole:
        if (size_t(index.column()) < foreground_.size() && foreground_[index.column()].isValid())
            return foreground_[index.column()];
        return {};
    default:
        return {};
    }
}

QVariant StringGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole) return headers_.value(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

// Calls may nest: only the outermost pair resets the model. Each call needs its endFill(), or the
// views stay in the middle of a reset.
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

// A negative count becomes 0. The column count is fixed, so the remaining rows keep their texts:
// from 2 to 3 rows of 5 columns, the vector grows from 10 to 15 cells, the new ones empty.
void StringGridModel::setRowCount(int rows) {
    rows_ = qMax(0, rows);
    cells_.resize(size_t(rows_) * cols_);
    changed();
}

// Outside the grid this gives a shared empty string, so callers need no range check. A reference
// to a real cell lasts only until the rows change.
const QString& StringGridModel::cell(int col, int row) const {
    static const QString empty;
    if (col < 0 || col >= cols_ || row < 0 || row >= rows_) return empty;
    return cells_[size_t(row) * cols_ + col];
}

void StringGridModel::setCell(int col, int row, const QString& text) {
    if (col < 0 || col >= cols_ || row < 0 || row >= rows_) return;
    cells_[size_t(row) * cols_ + col] = text;
    if (filling_ == 0) emit dataChanged(index(row, col), index(row, col));
}

void StringGridModel::setCell(int col, int row, QString&& text) {
    if (col < 0 || col >= cols_ || row < 0 || row >= rows_) return;
    cells_[size_t(row) * cols_ + col] = std::move(text);
    if (filling_ == 0) emit dataChanged(index(row, col), index(row, col));
}

void StringGridModel::clearCells() {
    for (QString& s : cells_)
        s.clear();
    changed();
}

// Only the cell is trimmed: a cell " 12 " matches "12", but a search text with outer spaces
// matches nothing.
int StringGridModel::findRow(int col, const QString& text) const {
    for (int r = 0; r < rows_; ++r)
        if (cell(col, r).trimmed() == text) return r;
    return -1;
}

// With 7, blank and 9 in the column, row 0 gives 9 and row 2 gives 7. The result is trimmed, the
// form findRow() compares with, and must be fetched before the row is deleted.
QString StringGridModel::neighbourCell(int col, int row) const {
    for (int r = row + 1; r < rows_; ++r)
        if (!cell(col, r).trimmed().isEmpty()) return cell(col, r).trimmed();
    for (int r = row - 1; r >= 0; --r)
        if (!cell(col, r).trimmed().isEmpty()) return cell(col, r).trimmed();
    return QString();
}

void StringGridModel::deleteRow(int row) {
    if (row < 0 || row >= rows_) return;
    // With 3 columns, deleting row 2 erases elements 6 to 8. The cast comes before the
    // multiplication, so the product is not limited to int.
    cells_.erase(cells_.begin() + ptrdiff_t(row) * cols_, cells_.begin() + ptrdiff_t(row + 1) * cols_);
    --rows_;
    changed();
}

// Sends no signal; a view shows the new alignment when it next paints the cells.
void StringGridModel::setAlignment(int col, Qt::Alignment a) {
    if (col >= 0 && col < cols_) align_[col] = a;
}

void StringGridModel::setColumnForeground(int col, const QColor& color) {
    if (col < 0 || col >= cols_) return;
    // The vector stays empty until a first colour is set, which is why data() checks its size.
    if (foreground_.size() < size_t(cols_)) foreground_.resize(cols_);
    foreground_[col] = color;
}

// A negative key column means the grid has no headings. With a key set, a row outside the grid
// reads as blank and so counts as one.
bool StringGridModel::isHeadingRow(int row) const {
    return headingKey_ >= 0 && cell(headingKey_, row).trimmed().isEmpty();
}
