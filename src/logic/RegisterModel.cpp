#include "RegisterModel.h"

#include <optional>

#include <QHash>

#include "RegisterLayout.h"
#include "StringGridModel.h"

namespace {
// Rows read together: about ten screens of a register.
constexpr int kPageRows = 256;
// Pages kept: enough for a screen to move back and forth without reading again.
constexpr size_t kPagesKept = 12;
} // namespace

struct RegisterModel::Page {
    int index;
    StringGridModel rows;
    // Row by row, the amount of each total's column; none where the record has no amount there.
    std::vector<std::optional<Money>> amounts;
    Page(int i, int columns) : index(i), rows(columns) {}
};

RegisterModel::RegisterModel(const RegisterDesc& desc, RowSource rows, QObject* parent)
    : QAbstractTableModel(parent), desc_(desc), rows_(std::move(rows)) {}

RegisterModel::~RegisterModel() = default;

int RegisterModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(layout_.size());
}

int RegisterModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(desc_.columns.size());
}

QVariant RegisterModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return cell(index.column(), index.row());
    case Qt::TextAlignmentRole:
        return int(desc_.columns[size_t(index.column())].align);
    case StringGridModel::RowKindRole:
        return isHeadingRow(index.row()) ? StringGridModel::HeadingRow : StringGridModel::RecordRow;
    case StringGridModel::AmountRole: {
        const int t = totalIndex(index.column());
        if (t < 0 || isHeadingRow(index.row())) return {};
        const Page& p = page(index.row() / kPageRows);
        const size_t at = size_t(index.row() % kPageRows) * desc_.totalsColumns.size() + size_t(t);
        if (at >= p.amounts.size() || !p.amounts[at]) return {};
        return p.amounts[at]->toPlainString(QLocale::c());
    }
    default:
        return {};
    }
}

QVariant RegisterModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && section >= 0 && size_t(section) < desc_.columns.size()) {
        if (role == Qt::DisplayRole) return desc_.columns[size_t(section)].header;
        if (role == StringGridModel::ColumnKindRole) return int(desc_.columns[size_t(section)].kind);
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}

int RegisterModel::totalIndex(int col) const {
    for (size_t t = 0; t < desc_.totalsColumns.size(); ++t)
        if (desc_.totalsColumns[t].first == col) return int(t);
    return -1;
}

void RegisterModel::show(const RegisterKeys& keys, std::vector<int> records) {
    beginResetModel();
    pages_.clear();
    layout_.clear();
    ids_.clear();
    layout_.reserve(records.size() + 4);
    ids_.reserve(records.size());
    // A heading before the first record of each quarter, as the quarters rise; records without a
    // quarter come first and have none.
    int quarter = 0;
    for (const int r : records) {
        const int kv = keys.quarters[size_t(r)];
        if (kv > quarter) {
            quarter = kv;
            layout_.push_back(-kv);
        }
        layout_.push_back(int(ids_.size()));
        ids_.push_back(keys.ids[size_t(r)]);
    }
    endResetModel();
}

void RegisterModel::clear() {
    beginResetModel();
    pages_.clear();
    layout_.clear();
    ids_.clear();
    endResetModel();
}

bool RegisterModel::isHeadingRow(int row) const {
    return row >= 0 && size_t(row) < layout_.size() && layout_[size_t(row)] < 0;
}

qint64 RegisterModel::recordAt(int row) const {
    if (row < 0 || size_t(row) >= layout_.size() || layout_[size_t(row)] < 0) return 0;
    return ids_[size_t(layout_[size_t(row)])];
}

int RegisterModel::rowOf(qint64 id) const {
    for (size_t r = 0; r < layout_.size(); ++r)
        if (layout_[r] >= 0 && ids_[size_t(layout_[r])] == id) return int(r);
    return -1;
}

int RegisterModel::findRow(int col, const QString& text) const {
    if (col == 0) {
        bool ok = false;
        const qint64 id = text.toLongLong(&ok);
        return ok ? rowOf(id) : -1;
    }
    for (int r = 0; r < rowCount(); ++r)
        if (cell(col, r).trimmed() == text) return r;
    return -1;
}

qint64 RegisterModel::neighbourRecord(int row) const {
    for (int r = row + 1; r < rowCount(); ++r)
        if (const qint64 id = recordAt(r)) return id;
    for (int r = row - 1; r >= 0; --r)
        if (const qint64 id = recordAt(r)) return id;
    return 0;
}

QString RegisterModel::cell(int col, int row) const {
    if (col < 0 || col >= columnCount() || row < 0 || row >= rowCount()) return QString();
    const int kv = layout_[size_t(row)];
    if (kv < 0) return col == 2 ? QString::number(-kv) + QStringLiteral(" квартал") : QString();
    return page(row / kPageRows).rows.cell(col, row % kPageRows);
}

const RegisterModel::Page& RegisterModel::page(int index) const {
    for (size_t i = 0; i < pages_.size(); ++i)
        if (pages_[i]->index == index) {
            if (i + 1 < pages_.size()) {
                std::unique_ptr<Page> p = std::move(pages_[i]);
                pages_.erase(pages_.begin() + qsizetype(i));
                pages_.push_back(std::move(p));
            }
            return *pages_.back();
        }
    if (pages_.size() >= kPagesKept) pages_.erase(pages_.begin());
    auto p = std::make_unique<Page>(index, columnCount());
    const int first = index * kPageRows;
    const int count = qMin(kPageRows, rowCount() - first);
    p->rows.setRowCount(count);
    p->amounts.resize(size_t(count) * desc_.totalsColumns.size());
    try {
        fetch(first, count, *p);
    } catch (const std::exception&) {
        // A page that cannot be read stays blank rather than failing every paint; the next reload
        // of the register reports what is wrong.
    }
    pages_.push_back(std::move(p));
    return *pages_.back();
}

// Reads the records among rows firstRow .. firstRow+count-1 into the page.
void RegisterModel::fetch(int firstRow, int count, Page& out) const {
    std::vector<qint64> ids;
    QHash<qint64, int> place;
    for (int r = firstRow; r < firstRow + count; ++r) {
        if (const qint64 id = recordAt(r)) {
            ids.push_back(id);
            place.insert(id, r - firstRow);
        }
    }
    if (ids.empty()) return;
    out.rows.beginFill();
    Query& q = rows_(ids);
    const RowFields rf(q, desc_.fieldNames);
    // The totals come from the keys; what the filler adds up is the amount of this one record. The
    // filler leaves the cell of a NULL amount empty and adds nothing for it.
    const size_t width = desc_.totalsColumns.size();
    std::vector<Money> amount(width);
    for (q.first(); !q.eof(); q.next()) {
        const auto it = place.constFind(rf.f(0).asInteger());
        if (it == place.constEnd()) continue;
        std::fill(amount.begin(), amount.end(), Money());
        fillRecordRow(desc_, rf, out.rows, *it, amount);
        for (size_t t = 0; t < width; ++t)
            if (!out.rows.cellBlank(desc_.totalsColumns[t].first, *it))
                out.amounts[size_t(*it) * width + t] = amount[t];
    }
    q.close();
    out.rows.endFill();
}
