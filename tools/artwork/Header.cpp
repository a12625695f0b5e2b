/*
 * Paints the header panel and logo onto an existing image in fixed coordinates. PaintHeader turns
 * on antialiasing and divides the image width by ScaleOf(Image) to get the width the panel spans.
 * It then draws the panel, the mark and the two text lines in that order, each over the ones
 * before.
 */
#include "Header.h"

#include "Paint.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace zz {

namespace {

constexpr double PanelTop = 5;
constexpr double PanelBottom = 41;

void PaintPanel(QPainter& Painter, int Width, const QColor& Outline, const QColor& Shade,
                bool RoundRight) {
    // Radius is 18. Without RoundRight the panel reaches Width + 36, so its rounded end falls
    // beyond the picture and only a straight run shows.
    const double Radius = (PanelBottom - PanelTop) / 2;
    const double Right = RoundRight ? Width - 3 : Width + 2 * Radius;
    const QRectF Panel(3.5, PanelTop + 0.5, Right - 4, PanelBottom - PanelTop - 1);
    QPainterPath Shape;
    Shape.addRoundedRect(Panel, Radius - 0.5, Radius - 0.5);

    QLinearGradient Body(0, PanelTop, 0, PanelBottom);
    Body.setColorAt(0, Shade);
    Body.setColorAt(0.55, Mix(Shade, Qt::white, 0.55));
    Body.setColorAt(1, Qt::white);
    Painter.setPen(QPen(Outline, 1));
    Painter.setBrush(Body);
    Painter.drawPath(Shape);

    // The gloss: a soft white sheen over the upper half, inset from the rim.
    QPainterPath Sheen;
    Sheen.addRoundedRect(Panel.adjusted(3, 1.5, -3, -Panel.height() / 2), Radius - 3, 8);
    QLinearGradient Gloss(0, PanelTop + 1, 0, PanelTop + Panel.height() / 2);
    Gloss.setColorAt(0, QColor(255, 255, 255, 190));
    Gloss.setColorAt(1, QColor(255, 255, 255, 40));
    Painter.setPen(Qt::NoPen);
    Painter.setBrush(Gloss);
    Painter.drawPath(Sheen);
}

void PaintMark(QPainter& Painter) {
    // A dark ring leaning forward, thicker at its lower right like a brush stroke.
    const QPointF Centre(39.5, 25.5);
    Painter.save();
    Painter.translate(Centre);
    Painter.rotate(-12);
    QPainterPath Ring;
    Ring.addEllipse(QPointF(0, 0), 24.5, 11.5);
    QPainterPath Hole;
    // Shifting the smaller hole up and left makes the band about 4 wide at the right and 3.1 at
    // the bottom, against 2 at the left and 1.5 at the top.
    Hole.addEllipse(QPointF(-1, -0.8), 21.5, 9.2);
    QLinearGradient Stroke(-24, -11, 24, 11);
    Stroke.setColorAt(0, QColor(0x5A, 0x5A, 0x5A));
    Stroke.setColorAt(1, QColor(0x1C, 0x1C, 0x1C));
    Painter.setPen(Qt::NoPen);
    Painter.setBrush(Stroke);
    Painter.drawPath(Ring.subtracted(Hole));
    // restore() brings back the pen from before save(), which is the NoPen left by PaintPanel's
    // sheen. So the letter i is drawn without an outline only when PaintPanel ran first.
    Painter.restore();

    // The letter i, drawn as shapes so that its colour is exact.
    Painter.setBrush(LogoOrange);
    Painter.drawRoundedRect(QRectF(37, 23, 5, 12), 1, 1);
    Painter.drawEllipse(QPointF(39.5, 18.5), 3, 3);
}

void PaintName(QPainter& Painter) {
    Painter.setPen(Qt::black);
    Painter.setFont(BoldFace(17));
    Painter.drawText(QRectF(70, 11, 140, 19), Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("VELANTIS"));
    QFont Small = BoldFace(9);
    Small.setLetterSpacing(QFont::AbsoluteSpacing, 2.2);
    Painter.setPen(QColor(0x30, 0x30, 0x30));
    Painter.setFont(Small);
    Painter.drawText(QRectF(71, 28, 140, 11), Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("ZOZUZIZU"));
}

} // namespace

void PaintHeader(QImage& Image, const QColor& Outline, const QColor& Shade, bool RoundRight) {
    QPainter Painter(&Image);
    Painter.setRenderHint(QPainter::Antialiasing);
    Painter.setRenderHint(QPainter::TextAntialiasing);
    PaintPanel(Painter, Image.width() / ScaleOf(Image), Outline, Shade, RoundRight);
    PaintMark(Painter);
    PaintName(Painter);
}

} // namespace zz
