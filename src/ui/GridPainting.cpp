/*
 * Draws the grids' column headers and their heading and totals rows directly with QPainter, and
 * leaves record rows to Qt's standard delegate. The delegate reads a row's kind, text and colour
 * from the model's roles, so it keeps no state between cells. Measuring and painting share one
 * bold font helper and the same two margins, so a column as wide as boldCellWidth() says shows its
 * text without an ellipsis.
 */
#include "GridPainting.h"

#include <QPainter>

#include "StringGridModel.h"

GridHeaderView::GridHeaderView(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {
    setSectionsClickable(false);
    setHighlightSections(false);
    setDefaultAlignment(Qt::AlignCenter);
}

void GridHeaderView::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
    if (!rect.isValid()) return;
    painter->save();
    painter->fillRect(rect, QColor(0xFF696969));
    painter->fillRect(QRect(rect.left(), rect.top(), rect.width() - 1, rect.height() - 1),
                      QColor(0xFFF5F5F5));
    QFont f = font();
    f.setBold(true);
    painter->setFont(f);
    painter->setPen(QColor(0xFF000000));
    const QString text =
        model() ? model()->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString() : QString();
    // The right inset is one pixel larger than the left because it includes the grey separator
    // line, which keeps the caption centred on the face.
    const QRect textRect = rect.adjusted(2, 0, -3, -1);
    painter->drawText(textRect, Qt::AlignCenter | Qt::TextSingleLine,
                      QFontMetrics(f).elidedText(text, Qt::ElideRight, textRect.width()));
    painter->restore();
}

QSize GridHeaderView::sectionSizeFromContents(int logicalIndex) const {
    // Bold captions need a little more room than the style measures for regular ones.
    QSize s = QHeaderView::sectionSizeFromContents(logicalIndex);
    return QSize(s.width() + 4, qMax(s.height(), 24));
}

namespace {

// The room a bold cell's text leaves at its left and right edges.
constexpr int kBoldTextLeft = 3;
constexpr int kBoldTextRight = 4;

QFont boldFont(QFont f) {
    f.setBold(true);
    return f;
}

} // namespace

// An advance of 50 gives 50 + 3 + 4 + 1 = 58; paint() takes the margins off again and has 51
// pixels for the text.
int boldCellWidth(const QFont& font, const QString& text) {
    // One pixel more: an advance is rounded, and a text one pixel short is elided.
    return QFontMetrics(boldFont(font)).horizontalAdvance(text) + kBoldTextLeft + kBoldTextRight + 1;
}

void GridCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
    const int kind = index.data(StringGridModel::RowKindRole).toInt();
    // A model that does not answer RowKindRole gives an invalid variant, which reads as 0, a
    // record row.
    if (kind != StringGridModel::HeadingRow && kind != StringGridModel::TotalsRow) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QColor fill = QColor(0xFFFFFFFF);
    QColor text = QColor(0xFF000000);
    if (kind == StringGridModel::HeadingRow) {
        fill = headingFill();
        // Heading rows keep this fixed colour; the column's own foreground is looked up for totals
        // rows alone.
        text = headingText();
    } else if (const QVariant fg = index.data(Qt::ForegroundRole); fg.canConvert<QColor>()) {
        const QColor c = fg.value<QColor>();
        if (c.isValid()) text = c;
    }
    painter->save();
    // The fill covers the whole cell and the option's state is not consulted, so these rows look
    // the same when selected.
    painter->fillRect(option.rect, fill);
    const QFont f = boldFont(option.font);
    painter->setFont(f);
    painter->setPen(text);
    const QRect textRect = option.rect.adjusted(kBoldTextLeft, 0, -kBoldTextRight, 0);
    const QString s = index.data(Qt::DisplayRole).toString();
    // Elision on the left keeps the end of the right-aligned text visible.
    painter->drawText(textRect, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine,
                      QFontMetrics(f).elidedText(s, Qt::ElideLeft, textRect.width()));
    painter->restore();
}
