#pragma once

#include <QHeaderView>

// The list's column header: light cells with a thin dark line at their right and bottom, bold
// centred captions.
class SpravHeaderView : public QHeaderView {
    Q_OBJECT
public:
    explicit SpravHeaderView(QWidget* parent = nullptr);

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
    QSize sectionSizeFromContents(int logicalIndex) const override;
};
