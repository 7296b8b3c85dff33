/*
 * Draws the header sections itself instead of leaving them to the style, and sets their height
 * from the font. Sections do not react to clicks or to the selection.
 */
#include "SpravHeaderView.h"

#include <QPainter>

SpravHeaderView::SpravHeaderView(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {
    setSectionsClickable(false);
    setHighlightSections(false);
    setDefaultAlignment(Qt::AlignCenter);
}

void SpravHeaderView::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
    if (!rect.isValid()) return;
    painter->save();
    // The dark fill covers the whole section and the light one stops a pixel short at the right
    // and bottom; what stays uncovered is the line.
    painter->fillRect(rect, QColor(0x69, 0x69, 0x69));
    painter->fillRect(rect.adjusted(0, 0, -1, -1), QColor(0xf5, 0xf5, 0xf5));
    QFont bold = font();
    bold.setBold(true);
    painter->setFont(bold);
    painter->setPen(Qt::black);
    painter->setOpacity(1.0);
    const QString text =
        model() ? model()->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString() : QString();
    painter->drawText(rect.adjusted(2, 0, -3, -1), Qt::AlignCenter | Qt::TextSingleLine, text);
    painter->restore();
}

// Only the height is replaced; the width stays the inherited one.
QSize SpravHeaderView::sectionSizeFromContents(int logicalIndex) const {
    QSize s = QHeaderView::sectionSizeFromContents(logicalIndex);
    s.setHeight(fontMetrics().height() + 8);
    return s;
}
