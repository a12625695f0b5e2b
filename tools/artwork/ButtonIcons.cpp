/*
 * Draws the small icons of the painted buttons, each at fixed offsets from the top-left of a
 * caller's Box about 14 × 14 in size. The stop and settings icons start from PaintDisc and add a
 * white square or a cog from PaintCog. The check and archive icons are built from paths and
 * strokes, with later shapes overlapping earlier ones.
 */
#include "ButtonIcons.h"

#include "Icons.h"

#include <QPainterPath>
#include <QRadialGradient>

namespace zz {

namespace {

void PaintDisc(QPainter& Painter, const QRectF& Box, const QColor& Light, const QColor& Dark) {
    // The gradient's focus sits 2 left of and 2.5 above the centre, with a radius of 0.7 of the
    // width, so the light falls on the upper left. The ellipse is inset half a pixel so its 0.8
    // outline stays inside Box.
    QRadialGradient Shade(Box.center() - QPointF(2, 2.5), Box.width() * 0.7);
    Shade.setColorAt(0, Light);
    Shade.setColorAt(1, Dark);
    Painter.setPen(QPen(Dark.darker(130), 0.8));
    Painter.setBrush(Shade);
    Painter.drawEllipse(Box.adjusted(0.5, 0.5, -0.5, -0.5));
}

} // namespace

void PaintStopIcon(QPainter& Painter, const QRectF& Box) {
    PaintDisc(Painter, Box, QColor(0xFF, 0x80, 0x70), QColor(0xC0, 0x14, 0x0C));
    Painter.setPen(Qt::NoPen);
    Painter.setBrush(Qt::white);
    const QPointF C = Box.center();
    Painter.drawRoundedRect(QRectF(C.x() - 3.5, C.y() - 3.5, 7, 7), 1, 1);
}

void PaintCheckIcon(QPainter& Painter, const QRectF& Box) {
    const QPointF O = Box.topLeft();
    QPainterPath Page;
    Page.moveTo(O + QPointF(1.5, 0.5));
    Page.lineTo(O + QPointF(8, 0.5));
    Page.lineTo(O + QPointF(10.5, 3));
    Page.lineTo(O + QPointF(10.5, 13.5));
    Page.lineTo(O + QPointF(1.5, 13.5));
    Page.closeSubpath();
    Painter.setPen(QPen(QColor(0x70, 0x70, 0x70), 0.8));
    Painter.setBrush(Qt::white);
    Painter.drawPath(Page);
    Painter.setPen(QPen(QColor(0x8C, 0xA8, 0xC8), 0.8));
    for (const double Y : {4.0, 6.0, 8.0})
        Painter.drawLine(O + QPointF(3, Y), O + QPointF(9, Y));
    // The handle is stroked before the lens. The lens fill, at alpha 220, covers the handle's
    // inner end and lets the page lines show faintly through.
    Painter.setPen(QPen(QColor(0x40, 0x40, 0x40), 2, Qt::SolidLine, Qt::RoundCap));
    Painter.drawLine(O + QPointF(10.5, 10.5), O + QPointF(13, 13));
    Painter.setPen(QPen(QColor(0x30, 0x50, 0x80), 1.2));
    Painter.setBrush(QColor(0xC8, 0xE4, 0xFF, 220));
    Painter.drawEllipse(O + QPointF(8.5, 8.5), 3, 3);
}

void PaintSettingsIcon(QPainter& Painter, const QRectF& Box) {
    PaintDisc(Painter, Box, QColor(0x8C, 0xC4, 0xFF), QColor(0x1A, 0x5C, 0xC0));
    PaintCog(Painter, Box.center(), 4.2, Qt::white, 6);
}

void PaintArchiveIcon(QPainter& Painter, const QRectF& Box) {
    const QPointF O = Box.topLeft();
    QPainterPath Arrow;
    Arrow.moveTo(O + QPointF(5, 5));
    Arrow.lineTo(O + QPointF(9, 5));
    Arrow.lineTo(O + QPointF(9, 9));
    Arrow.lineTo(O + QPointF(12, 9));
    Arrow.lineTo(O + QPointF(7, 14));
    Arrow.lineTo(O + QPointF(2, 9));
    Arrow.lineTo(O + QPointF(5, 9));
    Arrow.closeSubpath();
    Painter.setPen(QPen(QColor(0xA0, 0x40, 0x00), 0.8));
    Painter.setBrush(QColor(0xF5, 0x8A, 0x1F));
    Painter.drawPath(Arrow);
    // The badge spans rows 0.5 to 6.5 and is drawn after the arrow, so it covers the arrow's top
    // edge at row 5.
    const QRectF Badge(O.x() + 2.5, O.y() + 0.5, 9, 6);
    Painter.setPen(QPen(QColor(0x12, 0x3C, 0x8C), 0.8));
    Painter.setBrush(QColor(0x2A, 0x6C, 0xD8));
    Painter.drawRoundedRect(Badge, 1.5, 1.5);
    Painter.setPen(QPen(Qt::white, 0.9));
    Painter.drawLine(QPointF(Badge.left() + 2, Badge.center().y()),
                     QPointF(Badge.right() - 2, Badge.center().y()));
}

} // namespace zz
