#pragma once

#include <vector>

#include <QAbstractTableModel>
#include <QStringList>

#include "Money.h"

// A string grid: a table of cell texts with the operations the register views need (set the row
// count, set a cell, delete a row moving the rest up). Column and row headers, per-column alignment.
// Each column keeps its texts one after another in one buffer and a row only its place in it, so a
// register of a million rows costs eight bytes a cell besides its characters, and no allocation per
// cell; a text equal to the one above it in its column is stored once.
class StringGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // The roles of the register grids, which the painting and the register printout read instead of
    // guessing from texts: the kind of a row; the amount of a money cell as decimal text with a point
    // and every decimal it holds ("1500.5"), null where the cell has none; and, as header data of a
    // column, what the column holds.
    enum Role { RowKindRole = Qt::UserRole + 1, AmountRole, ColumnKindRole };
    enum RowKind { RecordRow = 0, HeadingRow = 1, TotalsRow = 2 };
    enum ColumnKind { TextColumn = 0, MoneyColumn = 1, MarkColumn = 2 };

    explicit StringGridModel(int columns, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // Bulk editing: beginFill() .. endFill() suspends change signals and resets the view once.
    void beginFill();
    void endFill();
    void setRowCount(int rows);
    // Room for `rows` rows without growing while they are written.
    void reserveRows(int rows);
    QString cell(int col, int row) const;
    // Whether the cell holds nothing but blanks.
    bool cellBlank(int col, int row) const;
    void setCell(int col, int row, const QString& text);
    void clearCells();
    // Removes one row; the rows below move up by one.
    void deleteRow(int row);
    // The first row whose cell in `col` holds `text`; -1 when none does.
    int findRow(int col, const QString& text) const;
    // The cell in `col` of the nearest row after `row` where that cell is not blank, or else of the
    // nearest such row before it: where the highlight goes when `row` is deleted. Empty when none.
    QString neighbourCell(int col, int row) const;

    // The amount a cell shows, given as AmountRole; the cell's text stays what setCell wrote.
    void setAmount(int col, int row, Money amount);

    void setHeaders(const QStringList& headers) { headers_ = headers; }
    QString header(int col) const { return headers_.value(col); }
    void setAlignment(int col, Qt::Alignment a);
    // A row is a heading when the given column is blank (the register's book ID column).
    void setHeadingKeyColumn(int col) { headingKey_ = col; }
    bool isHeadingRow(int row) const;
    // A totals grid: every row reports TotalsRow as its kind, so the delegate paints it as totals.
    void setTotalsGrid(bool totals) { totals_ = totals; }
    bool isTotalsGrid() const { return totals_; }
    // The text colour of a column as 0xAARRGGBB; 0 leaves the view's own. The windows' grid shows it
    // as Qt::ForegroundRole (ColouredGridModel).
    void setColumnForeground(int col, quint32 argb);
    quint32 columnForeground(int col) const;

private:
    void changed();
    void store(int col, int row, QStringView text);
    // A text's place: its block, its offset in it, its length. Blocks are fixed in size, so a column
    // grows without ever copying what it holds; a text longer than a block gets a block of its own.
    struct Span {
        quint16 block = 0;
        quint16 offset = 0;
        quint32 size = 0;
    };
    struct Column {
        std::vector<std::vector<char16_t>> blocks;
        std::vector<Span> spans; // one per row
        size_t used = 0;         // characters in the blocks
        size_t unused = 0;       // characters no cell refers to any more
        const char16_t* at(Span sp) const { return blocks[sp.block].data() + sp.offset; }
        Span append(QStringView t);
        void clear();
        void compact();
    };
    QStringView view(int col, int row) const;
    int cols_;
    int rows_ = 0;
    std::vector<Column> columns_;
    QStringList headers_;
    std::vector<Qt::Alignment> align_;
    int headingKey_ = -1;
    bool totals_ = false;
    std::vector<quint32> foreground_;
    // The few cells given an amount (a totals row): no room is taken for the grids without any.
    struct CellAmount {
        int col, row;
        Money amount;
    };
    std::vector<CellAmount> amounts_;
    int filling_ = 0;
};
