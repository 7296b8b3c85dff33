/*
 * Draws the toolbar pictures with QPainter and puts them on uniform flat buttons. For each icon
 * render() paints the shape twice on a transparent 64 by 64 pixmap, once in full colour and once
 * faded, and the button scales it to 26 pixels. Coordinates in draw() refer to that 64-pixel
 * square with y growing downwards, and later shapes cover earlier ones. The program's own icon
 * takes another path: it is loaded from PNG resources.
 */
#include "ToolIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

constexpr int kSize = 64; // drawn large, scaled down by the toolbar

QPen pen(const QColor& c, qreal w) {
    return QPen(c, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// A sheet with its top right corner folded and grey text lines. For the 34 by 42 sheet at (6, 4)
// the fold is 10.2, and the lines start at y = 22.2 and step by 8 while above 40, which gives
// three.
void page(QPainter& p, const QRectF& r, const QColor& line) {
    QPainterPath path;
    const qreal fold = r.width() * 0.3;
    path.moveTo(r.topLeft());
    path.lineTo(r.right() - fold, r.top());
    path.lineTo(r.right(), r.top() + fold);
    path.lineTo(r.bottomRight());
    path.lineTo(r.bottomLeft());
    path.closeSubpath();
    p.setPen(pen(line, 3));
    p.setBrush(Qt::white);
    p.drawPath(path);
    // These two strokes draw the flap; the outline has only cut the corner off.
    p.drawLine(QPointF(r.right() - fold, r.top()), QPointF(r.right() - fold, r.top() + fold));
    p.drawLine(QPointF(r.right() - fold, r.top() + fold), QPointF(r.right(), r.top() + fold));
    p.setPen(pen(QColor(0xFFA0AEC0), 2.5));
    for (qreal y = r.top() + fold + 8; y < r.bottom() - 6; y += 8)
        p.drawLine(QPointF(r.left() + 7, y), QPointF(r.right() - 7, y));
}

// Painter settings carry over from shape to shape, so each one sets the pen and brush it depends
// on. There is no default branch: a new ToolIcon value without a case here gives an empty picture.
void draw(QPainter& p, ToolIcon kind) {
    const QColor ink(0xFF37474F);
    switch (kind) {
    case ToolIcon::New: {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xFF2E7D32));
        p.drawEllipse(QRectF(6, 6, 52, 52));
        p.setPen(pen(Qt::white, 8));
        p.drawLine(QPointF(32, 18), QPointF(32, 46));
        p.drawLine(QPointF(18, 32), QPointF(46, 32));
        break;
    }
    case ToolIcon::Edit: {
        // The pencil is drawn upright around the origin, then moved to the centre and turned 45
        // degrees clockwise. Its tip at (0, 26) lands near (14, 50), at the lower left.
        p.save();
        p.translate(32, 32);
        p.rotate(45);
        p.setPen(pen(QColor(0xFF8D6E00), 2.5));
        p.setBrush(QColor(0xFFFFC107));
        p.drawRect(QRectF(-8, -26, 16, 36));
        p.setBrush(QColor(0xFFE57373));
        p.drawRect(QRectF(-8, -30, 16, 7));
        p.setBrush(QColor(0xFFF5DEB3));
        QPainterPath tip;
        tip.moveTo(-8, 10);
        tip.lineTo(8, 10);
        tip.lineTo(0, 26);
        tip.closeSubpath();
        p.drawPath(tip);
        p.setBrush(ink);
        p.setPen(Qt::NoPen);
        QPainterPath lead;
        lead.moveTo(-3, 20);
        lead.lineTo(3, 20);
        lead.lineTo(0, 26);
        lead.closeSubpath();
        p.drawPath(lead);
        // Back to the unturned square, otherwise the line under the pencil would be slanted as
        // well.
        p.restore();
        p.setPen(pen(QColor(0xFF90A4AE), 3));
        p.drawLine(QPointF(8, 58), QPointF(40, 58));
        break;
    }
    case ToolIcon::Delete: {
        p.setPen(pen(QColor(0xFFC62828), 10));
        p.drawLine(QPointF(15, 15), QPointF(49, 49));
        p.drawLine(QPointF(49, 15), QPointF(15, 49));
        break;
    }
    case ToolIcon::Copy: {
        // The rear sheet goes first; the front one, 16 pixels right and 14 down, has a white fill
        // that hides the overlap.
        page(p, QRectF(6, 4, 34, 42), QColor(0xFF78909C));
        page(p, QRectF(22, 18, 34, 42), QColor(0xFF1565C0));
        break;
    }
    case ToolIcon::Print: {
        p.setPen(pen(ink, 3));
        p.setBrush(Qt::white);
        // The order gives the depth: the printer's body, from y = 24, covers the foot of this
        // sheet, and the lower sheet is painted over the body.
        p.drawRect(QRectF(18, 6, 28, 20));
        p.setBrush(QColor(0xFF78909C));
        p.drawRoundedRect(QRectF(6, 24, 52, 24), 5, 5);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(18, 38, 28, 20));
        p.setPen(pen(QColor(0xFFA0AEC0), 2.5));
        p.drawLine(QPointF(23, 45), QPointF(41, 45));
        p.drawLine(QPointF(23, 51), QPointF(41, 51));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xFF66BB6A));
        p.drawEllipse(QRectF(48, 29, 5, 5));
        break;
    }
    case ToolIcon::Sum: {
        p.setPen(pen(ink, 7));
        // The path is left open, and a brush would fill it as if its ends were joined.
        p.setBrush(Qt::NoBrush);
        QPainterPath s;
        s.moveTo(48, 12);
        s.lineTo(14, 12);
        s.lineTo(34, 32);
        s.lineTo(14, 52);
        s.lineTo(48, 52);
        p.drawPath(s);
        break;
    }
    case ToolIcon::Filter: {
        p.setPen(pen(QColor(0xFF1565C0), 3));
        p.setBrush(QColor(0xFF90CAF9));
        QPainterPath f;
        f.moveTo(8, 10);
        f.lineTo(56, 10);
        f.lineTo(37, 32);
        f.lineTo(37, 54);
        f.lineTo(27, 48);
        f.lineTo(27, 32);
        f.closeSubpath();
        p.drawPath(f);
        break;
    }
    case ToolIcon::Import: {
        p.setPen(pen(ink, 4));
        p.setBrush(Qt::NoBrush);
        QPainterPath tray;
        tray.moveTo(8, 36);
        tray.lineTo(8, 56);
        tray.lineTo(56, 56);
        tray.lineTo(56, 36);
        // Not closed, so the tray has no top edge and the arrow can enter it.
        p.drawPath(tray);
        p.setPen(pen(QColor(0xFF2E7D32), 7));
        p.drawLine(QPointF(32, 6), QPointF(32, 40));
        p.drawLine(QPointF(20, 29), QPointF(32, 41));
        p.drawLine(QPointF(44, 29), QPointF(32, 41));
        break;
    }
    case ToolIcon::Restore: {
        // An arrow turning back round a database drum.
        p.setPen(pen(ink, 3));
        p.setBrush(QColor(0xFFB0BEC5));
        p.drawRect(QRectF(20, 22, 24, 26));
        // Painted after the rectangle, so the ellipse hides its top edge and forms the drum's lid.
        p.drawEllipse(QRectF(20, 16, 24, 12));
        // Angles are in sixteenths of a degree, anticlockwise from three o'clock: 180 to 360
        // degrees is the lower half, the drum's rounded foot.
        p.drawArc(QRectF(20, 42, 24, 12), 180 * 16, 180 * 16);
        p.setPen(pen(QColor(0xFF1565C0), 6));
        p.setBrush(Qt::NoBrush);
        // From 120 degrees through 270 more to 390, that is 30: a 90-degree gap stays open at the
        // top, and the arrowhead sits at its left end.
        p.drawArc(QRectF(6, 6, 52, 52), 120 * 16, 270 * 16);
        p.drawLine(QPointF(19, 12), QPointF(8, 11));
        p.drawLine(QPointF(19, 12), QPointF(17, 23));
        break;
    }
    }
}

QPixmap render(ToolIcon kind, QIcon::Mode mode) {
    QPixmap pm(kSize, kSize);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p, kind);
    if (mode == QIcon::Disabled) {
        // A disabled command fades out rather than turning into the style's grey relief.
        p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        // In this mode only the alpha of the fill counts: the drawing keeps its colours at 80/255,
        // about 31 % of its opacity, and the black never shows.
        p.fillRect(pm.rect(), QColor(0, 0, 0, 80));
    }
    return pm;
}

} // namespace

QIcon toolIcon(ToolIcon kind) {
    QIcon icon;
    icon.addPixmap(render(kind, QIcon::Normal), QIcon::Normal);
    // With a disabled pixmap of its own, the icon does not have the style derive one.
    icon.addPixmap(render(kind, QIcon::Disabled), QIcon::Disabled);
    return icon;
}

#include <QToolButton>

QIcon programIcon() {
    QIcon icon;
    // The size is also the file name, so 16 loads :/program-icon/16.png; a new size needs a
    // resource named that way.
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/program-icon/%1.png").arg(size), QSize(size, size));
    return icon;
}

QToolButton* makeToolButton(QWidget* parent, ToolIcon kind, const QString& objectName) {
    auto* b = new QToolButton(parent);
    b->setObjectName(objectName);
    b->setIcon(toolIcon(kind));
    b->setIconSize(QSize(26, 26));
    b->setFixedSize(36, 36);
    b->setAutoRaise(true);
    // A click leaves the keyboard focus where it was. Enter does not press these buttons either,
    // as KeyOrigin clicks only a button that has the focus.
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}
