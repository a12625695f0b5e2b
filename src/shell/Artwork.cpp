#include "shell/Artwork.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPolygonF>

#include <array>
#include <cmath>
#include <numbers>

namespace zz {

namespace {

QPixmap Canvas(int Size) {
    QPixmap Pixmap(Size, Size);
    Pixmap.fill(Qt::transparent);
    return Pixmap;
}

// A cog wheel of the given radius: a disc with eight teeth and a hole.
void DrawCog(QPainter& Painter, QPointF Centre, qreal Radius, const QColor& Colour) {
    QPainterPath Wheel;
    constexpr int Teeth = 8;
    for (int Tooth = 0; Tooth < Teeth; ++Tooth) {
        const qreal Angle = 2 * std::numbers::pi * Tooth / Teeth;
        const QPointF Tip = Centre + QPointF(std::cos(Angle), std::sin(Angle)) * Radius;
        const qreal Width = Radius * 0.45;
        Wheel.addRect(QRectF(Tip - QPointF(Width / 2, Width / 2), QSizeF(Width, Width)));
    }
    Wheel.addEllipse(Centre, Radius * 0.8, Radius * 0.8);
    Wheel = Wheel.simplified();
    QPainterPath Hole;
    Hole.addEllipse(Centre, Radius * 0.3, Radius * 0.3);
    Painter.setPen(QPen(Colour.darker(160), Radius / 8));
    Painter.setBrush(Colour);
    Painter.drawPath(Wheel.subtracted(Hole));
}

void DrawCluster(QPainter& Painter, qreal Size) {
    const qreal Unit = Size / 16;
    DrawCog(Painter, {10.5 * Unit, 10 * Unit}, 4.5 * Unit, QColor(150, 150, 150));
    DrawCog(Painter, {8 * Unit, 4.5 * Unit}, 4 * Unit, QColor(40, 110, 220));
    DrawCog(Painter, {4.5 * Unit, 11.5 * Unit}, 3.8 * Unit, QColor(240, 200, 20));
    DrawCog(Painter, {12 * Unit, 12.5 * Unit}, 3.2 * Unit, QColor(40, 170, 60));
}

QPixmap Cluster(int Size) {
    QPixmap Pixmap = Canvas(Size);
    QPainter Painter(&Pixmap);
    Painter.setRenderHint(QPainter::Antialiasing);
    DrawCluster(Painter, Size);
    return Pixmap;
}

void DrawTriangle(QPainter& Painter, QRectF Box, const QColor& Fill) {
    const QPolygonF Triangle{{Box.center().x(), Box.top()}, Box.bottomRight(), Box.bottomLeft()};
    Painter.setPen(QPen(QColor(40, 40, 40), 1));
    Painter.setBrush(Fill);
    Painter.drawPolygon(Triangle);
    Painter.setPen(QPen(Qt::black, 1.4));
    const qreal X = Box.center().x();
    Painter.drawLine(QPointF(X, Box.top() + Box.height() * 0.35),
                     QPointF(X, Box.top() + Box.height() * 0.7));
    Painter.drawPoint(QPointF(X, Box.top() + Box.height() * 0.85));
}

} // namespace

QIcon ApplicationIcon() {
    QIcon Icon;
    for (const int Size : {16, 32, 48, 128})
        Icon.addPixmap(Cluster(Size));
    return Icon;
}

QIcon SeverityImage(int Level) {
    QPixmap Pixmap = Canvas(16);
    QPainter Painter(&Pixmap);
    Painter.setRenderHint(QPainter::Antialiasing);
    switch (Level) {
    case 1: // a note with a red pin and lines of writing
        Painter.setPen(QColor(150, 130, 60));
        Painter.setBrush(QColor(255, 245, 170));
        Painter.drawRect(QRectF(2.5, 2.5, 11, 12));
        Painter.setPen(QColor(90, 90, 90));
        for (const qreal Y : {7.5, 9.5, 11.5})
            Painter.drawLine(QPointF(4.5, Y), QPointF(11.5, Y));
        Painter.setPen(Qt::NoPen);
        Painter.setBrush(QColor(220, 30, 30));
        Painter.drawEllipse(QPointF(8, 4), 1.8, 1.8);
        break;
    case 2: // a blue screen with a yellow padlock in front of it
        Painter.setPen(QColor(30, 50, 110));
        Painter.setBrush(QColor(60, 120, 220));
        Painter.drawRect(QRectF(1.5, 1.5, 13, 9));
        Painter.drawRect(QRectF(5.5, 10.5, 5, 2));
        Painter.setPen(QPen(QColor(120, 100, 20), 1.2));
        Painter.setBrush(Qt::NoBrush);
        Painter.drawArc(QRectF(8.5, 6.5, 5, 6), 0, 180 * 16);
        Painter.setBrush(QColor(250, 210, 40));
        Painter.drawRect(QRectF(7.5, 9.5, 7, 5));
        break;
    case 3: // a yellow warning triangle
        DrawTriangle(Painter, QRectF(1, 1.5, 14, 13), QColor(250, 210, 20));
        break;
    default: // a white disc with a red ring and a red cross
        Painter.setPen(QPen(QColor(210, 20, 20), 1.6));
        Painter.setBrush(Qt::white);
        Painter.drawEllipse(QPointF(8, 8), 6.5, 6.5);
        Painter.setPen(QPen(QColor(210, 20, 20), 2));
        Painter.drawLine(QPointF(5, 5), QPointF(11, 11));
        Painter.drawLine(QPointF(11, 5), QPointF(5, 11));
        break;
    }
    return QIcon(Pixmap);
}

QIcon TodayImage(int Index) {
    QPixmap Pixmap = Cluster(16);
    static constexpr std::array<QRgb, 4> Triangles = {qRgb(40, 180, 40), qRgb(250, 220, 20),
                                                      qRgb(250, 140, 20), qRgb(220, 30, 30)};
    if (Index >= 0 && Index < static_cast<int>(Triangles.size())) {
        QPainter Painter(&Pixmap);
        Painter.setRenderHint(QPainter::Antialiasing);
        DrawTriangle(Painter, QRectF(0.5, 6.5, 10, 9), QColor(Triangles[Index]));
    }
    return QIcon(Pixmap);
}

} // namespace zz
