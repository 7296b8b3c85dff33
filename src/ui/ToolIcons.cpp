#include "ToolIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

constexpr int kSize = 24;

// One picture at 1x and 2x; `draw` paints on a 24 x 24 canvas. The disabled state is left to the
// style, which greys the normal picture.
template <class Draw> QIcon makeIcon(Draw draw) {
    QIcon icon;
    for (int scale : {1, 2}) {
        QPixmap pm(kSize * scale, kSize * scale);
        pm.setDevicePixelRatio(scale);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        draw(p);
        p.end();
        icon.addPixmap(pm);
    }
    return icon;
}

} // namespace

QIcon ToolIcons::plus() {
    return makeIcon([](QPainter& p) {
        p.setPen(QPen(QColor(0x2e, 0x8b, 0x3e), 3.2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(12, 5), QPointF(12, 19));
        p.drawLine(QPointF(5, 12), QPointF(19, 12));
    });
}

QIcon ToolIcons::pencil() {
    return makeIcon([](QPainter& p) {
        p.translate(12, 12);
        p.rotate(45);
        // Body, ferrule and point of a pencil lying from upper right to lower left.
        p.setPen(QPen(QColor(0x5a, 0x4a, 0x1e), 1.0));
        p.setBrush(QColor(0xf2, 0xb7, 0x2e));
        p.drawRect(QRectF(-3, -9, 6, 12));
        p.setBrush(QColor(0xd9, 0x6b, 0x6b));
        p.drawRect(QRectF(-3, -11.5, 6, 2.5));
        QPainterPath tip;
        tip.moveTo(-3, 3);
        tip.lineTo(3, 3);
        tip.lineTo(0, 9);
        tip.closeSubpath();
        p.setBrush(QColor(0xf5, 0xde, 0xb3));
        p.drawPath(tip);
        p.setBrush(QColor(0x40, 0x40, 0x40));
        p.setPen(Qt::NoPen);
        QPainterPath lead;
        lead.moveTo(-1, 7);
        lead.lineTo(1, 7);
        lead.lineTo(0, 9);
        lead.closeSubpath();
        p.drawPath(lead);
    });
}

QIcon ToolIcons::cross() {
    return makeIcon([](QPainter& p) {
        p.setPen(QPen(QColor(0xc6, 0x28, 0x28), 3.2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(6, 6), QPointF(18, 18));
        p.drawLine(QPointF(18, 6), QPointF(6, 18));
    });
}
