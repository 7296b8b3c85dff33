#pragma once

#include <vector>

#include <QAbstractTableModel>
#include <QColor>
#include <QStringList>

// A string grid: a table of cell texts with the operations the register views need (set the row
// count, set a cell, delete a row moving the rest up). Column and row headers, per-column alignment.
// Cells are one flat vector, so 100 000 rows cost no widget and no allocation per empty cell.
class StringGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Role { RowKindRole = Qt::UserRole + 1 };
    enum RowKind { RecordRow = 0, HeadingRow = 1, TotalsRow = 2 };

    explicit StringGridModel(int columns, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // Bulk editing: beginFill() .. endFill() suspends change signals and resets the view once.
    void beginFill();
    void endFill();
    void setRowCount(int rows);
    const QString& cell(int col, int row) const;
    void setCell(int col, int row, const QString& text);
    void setCell(int col, int row, QString&& text);
    void clearCells();
    // Removes one row; the rows below move up by one.
    void deleteRow(int row);
    // The first row whose cell in `col` holds `text`; -1 when none does.
    int findRow(int col, const QString& text) const;
    // The cell in `col` of the nearest row after `row` where that cell is not blank, or else of the
    // nearest such row before it: where the highlight goes when `row` is deleted. Empty when none.
    QString neighbourCell(int col, int row) const;

    void setHeaders(const QStringList& headers) { headers_ = headers; }
    QString header(int col) const { return headers_.value(col); }
    void setAlignment(int col, Qt::Alignment a);
    // A row is a heading when the given column is blank (the register's book ID column).
    void setHeadingKeyColumn(int col) { headingKey_ = col; }
    bool isHeadingRow(int row) const;
    // A totals grid: every row reports TotalsRow as its kind, so the delegate paints it as totals.
    void setTotalsGrid(bool totals) { totals_ = totals; }
    bool isTotalsGrid() const { return totals_; }
    // The text colour of a column (Qt::ForegroundRole); an invalid colour leaves the view's own.
    void setColumnForeground(int col, const QColor& color);

private:
    void changed();
    int cols_;
    int rows_ = 0;
    std::vector<QString> cells_;
    QStringList headers_;
    std::vector<Qt::Alignment> align_;
    int headingKey_ = -1;
    bool totals_ = false;
    std::vector<QColor> foreground_;
    int filling_ = 0;
};
