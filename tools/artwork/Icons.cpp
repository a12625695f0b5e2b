/*
 * Paints the small icon images at a given Scale: a cluster of five shaded cogs, severity symbols
 * picked by level, the cluster with a coloured triangle picked by index, a pencil and a red cross.
 * They draw on a Canvas with antialiasing, in fixed coordinates that Cluster scales by Size / 16.
 * PaintCog is shared: Cluster and the settings button icon both call it with a centre, radius,
 * colour and tooth count.
 */
#include "Icons.h"

#include "Paint.h"

#include <QLinearGradient>
#include <QPainterPath>
#include <QPolygonF>
#include <QRadialGradient>

#include <array>
#include <cmath>
#include <numbers>
#include <utility>

namespace zz {

void PaintCog(QPainter& Painter, QPointF Centre, double Radius, const QColor& Colour, int Teeth) {
    // The outline walks round the wheel: each tooth a trapezoid rising from the rim.
    const double Root = Radius * 0.74;
    QPolygonF Outline;
    for (int Tooth = 0; Tooth < Teeth; ++Tooth) {
        const double Step = 2 * std::numbers::pi / Teeth;
        const double A = Step * Tooth;
        const auto At = [&](double Angle, double R) {
            return Centre + QPointF(std::cos(Angle), std::sin(Angle)) * R;
        };
        // Each tooth adds four points, root corners at ±0.32 of a step and tip corners at ±0.18,
        // and straight lines join one tooth's last root point to the next one's first. With 6
        // teeth a step is 60°, so a tip spans 21.6° and a base 38.4°.
        Outline << At(A - Step * 0.32, Root) << At(A - Step * 0.18, Radius)
                << At(A + Step * 0.18, Radius) << At(A + Step * 0.32, Root);
    }
    QPainterPath Wheel;
    Wheel.addPolygon(Outline);
    Wheel.closeSubpath();
    QPainterPath Hole;
    Hole.addEllipse(Centre, Radius * 0.3, Radius * 0.3);

    // The shading's centre sits up and left of the hub and reaches 1.4 × Radius, so the lit side
    // is the upper left.
    QRadialGradient Shade(Centre - QPointF(Radius * 0.35, Radius * 0.45), Radius * 1.4);
    Shade.setColorAt(0, Mix(Colour, Qt::white, 0.45));
    Shade.setColorAt(0.6, Colour);
    Shade.setColorAt(1, Colour.darker(135));
    // The pen is a tenth of Radius but at least 0.7: that gives 0.7 for Radius 4.2, and 0.88 for
    // the blue cog at Size 32.
    Painter.setPen(QPen(Colour.darker(190), std::max(0.7, Radius / 10)));
    Painter.setBrush(Shade);
    Painter.drawPath(Wheel.subtracted(Hole));
}

QImage Cluster(int Size, int Scale) {
    QImage Image = Canvas(Size, Size, Scale);
    QPainter Painter(&Image);
    Painter.setRenderHint(QPainter::Antialiasing);
    // U scales the 16-unit layout to Size, and sizes above 16 get 8 teeth. The grey cogs are drawn
    // first, so the blue, yellow and green ones overlap them.
    const double U = Size / 16.0;
    const int Teeth = Size <= 16 ? 6 : 8;
    PaintCog(Painter, {12.2 * U, 5.2 * U}, 3.6 * U, QColor(0x9A, 0x9E, 0xA4), Teeth);
    PaintCog(Painter, {3.6 * U, 5.6 * U}, 3.2 * U, QColor(0xB4, 0xB8, 0xBE), Teeth);
    PaintCog(Painter, {8 * U, 4.6 * U}, 4.4 * U, QColor(0x2A, 0x72, 0xD8), Teeth);
    PaintCog(Painter, {4.6 * U, 11.4 * U}, 4.4 * U, QColor(0xF2, 0xC2, 0x14), Teeth);
    PaintCog(Painter, {11.6 * U, 11.8 * U}, 4 * U, QColor(0x30, 0xA8, 0x40), Teeth);
    return Image;
}

namespace {

void PaintTriangle(QPainter& Painter, const QRectF& Box, const QColor& Fill) {
    const QPolygonF Triangle{{Box.center().x(), Box.top()}, Box.bottomRight(), Box.bottomLeft()};
    Painter.setPen(QPen(Fill.darker(220), 1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    Painter.setBrush(Fill);
    Painter.drawPolygon(Triangle);
    // The mark's stroke is Box.width() / 7.5, about 1.87 for the 14-wide severity box. Its round
    // cap makes drawPoint produce a round dot.
    Painter.setPen(QPen(Qt::black, Box.width() / 7.5, Qt::SolidLine, Qt::RoundCap));
    const double X = Box.center().x();
    Painter.drawLine(QPointF(X, Box.top() + Box.height() * 0.36),
                     QPointF(X, Box.top() + Box.height() * 0.64));
    Painter.drawPoint(QPointF(X, Box.top() + Box.height() * 0.84));
}

void PaintNote(QPainter& Painter) {
    Painter.setPen(QColor(0xA8, 0x90, 0x40));
    Painter.setBrush(QColor(0xFF, 0xF4, 0xA8));
    Painter.drawRect(QRectF(2.5, 2.5, 11, 12));
    Painter.setPen(QColor(0x60, 0x60, 0x70));
    for (const double Y : {7.5, 9.5, 11.5})
        Painter.drawLine(QPointF(4.5, Y), QPointF(11.5, Y));
    Painter.setPen(QColor(0x80, 0x10, 0x10));
    Painter.setBrush(QColor(0xE0, 0x20, 0x20));
    Painter.drawEllipse(QPointF(8, 3.5), 2, 2);
}

void PaintLockedScreen(QPainter& Painter) {
    Painter.setPen(QColor(0x24, 0x3C, 0x80));
    Painter.setBrush(QColor(0x3C, 0x80, 0xE0));
    Painter.drawRect(QRectF(0.5, 1.5, 12, 9));
    Painter.setBrush(QColor(0x9C, 0xA4, 0xB0));
    Painter.drawRect(QRectF(4.5, 10.5, 4, 2));
    Painter.setPen(QPen(QColor(0x70, 0x60, 0x10), 1.3));
    Painter.setBrush(Qt::NoBrush);
    // Angles are in sixteenths of a degree, so 0 to 180 * 16 is the upper half. This is the
    // shackle, drawn before the body, which then covers its lower ends.
    Painter.drawArc(QRectF(8.5, 5.5, 5, 6), 0, 180 * 16);
    Painter.setPen(QColor(0x90, 0x70, 0x10));
    Painter.setBrush(QColor(0xFA, 0xD2, 0x28));
    Painter.drawRect(QRectF(7.5, 8.5, 7, 6));
    Painter.fillRect(QRectF(10.5, 10.5, 1, 2), QColor(0x50, 0x40, 0x00));
}

void PaintRedCross(QPainter& Painter) {
    Painter.setPen(QPen(QColor(0xD2, 0x14, 0x14), 1.8));
    Painter.setBrush(Qt::white);
    Painter.drawEllipse(QPointF(8, 8), 6.5, 6.5);
    Painter.setPen(QPen(QColor(0xD2, 0x14, 0x14), 2.2, Qt::SolidLine, Qt::RoundCap));
    Painter.drawLine(QPointF(5.5, 5.5), QPointF(10.5, 10.5));
    Painter.drawLine(QPointF(10.5, 5.5), QPointF(5.5, 10.5));
}

} // namespace

QImage Severity(int Level, int Scale) {
    QImage Image = Canvas(16, 16, Scale);
    QPainter Painter(&Image);
    Painter.setRenderHint(QPainter::Antialiasing);
    // Levels 1 to 3 get their own symbol; every other value, zero and negatives included, gets the
    // red cross.
    switch (Level) {
    case 1:
        PaintNote(Painter);
        break;
    case 2:
        PaintLockedScreen(Painter);
        break;
    case 3:
        PaintTriangle(Painter, QRectF(1, 1.5, 14, 13), QColor(0xFA, 0xD2, 0x14));
        break;
    default:
        PaintRedCross(Painter);
        break;
    }
    return Image;
}

QImage Today(int Index, int Scale) {
    QImage Image = Cluster(16, Scale);
    static constexpr std::array<QRgb, 4> Triangles = {
        qRgb(0x28, 0xB4, 0x28), qRgb(0xFA, 0xDC, 0x14), qRgb(0xFA, 0x8C, 0x14),
        qRgb(0xDC, 0x1E, 0x1E)};
    // An Index outside 0 to 3 leaves the plain cluster.
    if (Index >= 0 && Index < static_cast<int>(Triangles.size())) {
        QPainter Painter(&Image);
        Painter.setRenderHint(QPainter::Antialiasing);
        PaintTriangle(Painter, QRectF(0.5, 6.5, 10, 9), QColor(Triangles[Index]));
    }
    return Image;
}

QImage Pencil(int Scale) {
    QImage Image = Canvas(16, 16, Scale);
    QPainter Painter(&Image);
    Painter.setRenderHint(QPainter::Antialiasing);
    // Drawn lying along the x axis, then turned to point at the bottom left corner.
    Painter.translate(8, 8);
    Painter.rotate(-45);
    const QColor Outline(0x50, 0x40, 0x20);
    Painter.setPen(QPen(Outline, 0.8));
    Painter.setBrush(QColor(0xF0, 0xA0, 0xA8));
    Painter.drawRoundedRect(QRectF(4.5, -2, 3, 4), 1, 1); // eraser
    Painter.setBrush(QColor(0xB8, 0xB8, 0xC0));
    // The ferrule, drawn after the eraser, overlaps the eraser's left end from 4.5 to 5.
    Painter.drawRect(QRectF(3.5, -2, 1.5, 4)); // ferrule
    QLinearGradient Body(0, -2, 0, 2);
    Body.setColorAt(0, QColor(0xFF, 0xE0, 0x50));
    Body.setColorAt(1, QColor(0xE0, 0x9C, 0x10));
    Painter.setBrush(Body);
    Painter.drawRect(QRectF(-4, -2, 7.5, 4));
    Painter.setBrush(QColor(0xF0, 0xD0, 0xA0)); // bare wood
    Painter.drawPolygon(QPolygonF{{-4, -2}, {-4, 2}, {-8, 0}});
    // The lead has no pen, so it sits over the wood's outline at the tip.
    Painter.setPen(Qt::NoPen);
    Painter.setBrush(QColor(0x30, 0x30, 0x30)); // lead
    Painter.drawPolygon(QPolygonF{{-6.4, -0.8}, {-6.4, 0.8}, {-8, 0}});
    return Image;
}

QImage RedCross(int Scale) {
    QImage Image = Canvas(16, 16, Scale);
    QPainter Painter(&Image);
    Painter.setRenderHint(QPainter::Antialiasing);
    // A dark rim under the red strokes keeps the cross clear on a light button.
    for (const auto& [Colour, Width] :
         {std::pair(QColor(0x80, 0x08, 0x08), 4.2), std::pair(QColor(0xE8, 0x20, 0x18), 2.6)}) {
        // The dark 4.2-wide pass is drawn first and the red 2.6-wide one on top, leaving 0.8 of
        // dark on each side of the red.
        Painter.setPen(QPen(Colour, Width, Qt::SolidLine, Qt::RoundCap));
        Painter.drawLine(QPointF(3.5, 3.5), QPointF(12.5, 12.5));
        Painter.drawLine(QPointF(12.5, 3.5), QPointF(3.5, 12.5));
    }
    return Image;
}

} // namespace zz
