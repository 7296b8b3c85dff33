#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <QAbstractTableModel>

#include "DataM.h"

class StringGridModel;
struct RegisterDesc;

// The grid of a register page. It holds only what ordering, headings and totals need (each record's ID,
// quarter and amounts); the cell texts of a row are read from the database when the row is first
// painted or asked for, a page of rows at a time, and only a few pages are kept. A year of a million
// records thus opens at the cost of walking its keys, and a filter narrows the records already held.
// Besides the texts it gives the roles of StringGridModel: each row's kind, each money cell's amount and,
// as header data, each column's kind.
class RegisterModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // Reads the rows of the given records, in any order.
    using RowSource = std::function<Query&(const std::vector<qint64>& ids)>;

    RegisterModel(const RegisterDesc& desc, RowSource rows, QObject* parent = nullptr);
    ~RegisterModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // Shows the given records of `keys` (indices into it, in display order) under quarter headings.
    void show(const RegisterKeys& keys, std::vector<int> records);
    void clear();

    // The text of a cell, read when not held yet; empty outside the grid.
    QString cell(int col, int row) const;
    // The record ID of a row; 0 for a heading.
    qint64 recordAt(int row) const;
    // The row of a record; -1 when it is not shown.
    int rowOf(qint64 id) const;
    // The first row whose cell in `col` holds `text` (trimmed); for column 0 the row of that record ID.
    int findRow(int col, const QString& text) const;
    // The record after `row`, or else the one before it: where the highlight goes when `row` goes.
    qint64 neighbourRecord(int row) const;
    bool isHeadingRow(int row) const;

private:
    struct Page;
    const Page& page(int index) const;
    void fetch(int firstRow, int count, Page& out) const;
    // The place of a column among desc_.totalsColumns; -1 for a column without a total.
    int totalIndex(int col) const;

    const RegisterDesc& desc_;
    RowSource rows_;
    // One entry a grid row: the index of its record in ids_, or minus the quarter of a heading.
    std::vector<int> layout_;
    std::vector<qint64> ids_;
    mutable std::vector<std::unique_ptr<Page>> pages_; // the pages read, the latest last
};
