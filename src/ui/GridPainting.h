#pragma once

#include <QHeaderView>
#include <QStyledItemDelegate>

// The look of the program's string grids, painted from the model's roles alone.

// A header cell: a dim grey cell with a white-smoke face one pixel smaller at its right and bottom,
// so that a thin grey line separates the columns; the caption bold, black and centred.
class GridHeaderView : public QHeaderView {
    Q_OBJECT
public:
    explicit GridHeaderView(QWidget* parent = nullptr);

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
    QSize sectionSizeFromContents(int logicalIndex) const override;
};

// The width a heading or totals cell needs to show `text` whole in `font`.
int boldCellWidth(const QFont& font, const QString& text);

// Record rows keep the view's own painting (alternating background, selection); quarter heading rows
// and totals rows get their own fill and a bold, right-aligned text in their colour.
class GridCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

    static QColor headingFill() { return QColor(0xFFF0FBFF); }
    static QColor headingText() { return QColor(0xFF00008B); }
};
