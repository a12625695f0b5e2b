// Small painting helpers shared by the pictures: colour mixing, frame edges drawn pixel by pixel
// so that the straight parts are exact colours, and bold lettering.
//
// Every picture is drawn at a Scale of 1 and of 2 (for screens of twice the pixel density) on a
// canvas whose device pixel ratio is that Scale: painters, sizes and places work in the pixels
// of Scale 1, and the drawing at Scale 2 has twice the pixels each way.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPointF>
#include <QRect>

#include <functional>

namespace zz {

// A colour between A (T = 0) and B (T = 1).
QColor Mix(const QColor& A, const QColor& B, double T);

// An opaque or transparent canvas of the given size at Scale 1, with Scale times as many pixels
// each way.
QImage Canvas(int Width, int Height, int Scale, const QColor& Fill = Qt::transparent);

// The Scale an image was drawn at: its device pixel ratio.
int ScaleOf(const QImage& Image);

// The colour of a frame edge at a depth in pixels from its rim line: 0 on the rim, positive
// towards the inside of the frame, negative towards the outside.
using TProfile = std::function<QColor(int Depth)>;

// A frame corner whose rim lines run along column RimX and row RimY and meet in a quarter circle
// of Radius. InwardX and InwardY (+1 or -1) point into the frame. Side is the profile across the
// vertical edge, Across the one across the horizontal edge. Paints every pixel of Area, given at
// Scale 1; at Scale 2 each step of a profile is two pixels wide and the quarter circle is
// smoothed at the finer pixels.
struct TCorner {
    int RimX;
    int RimY;
    int InwardX;
    int InwardY;
    double Radius;
    TProfile Side;
    TProfile Across;
};
void PaintCorner(QImage& Image, const QRect& Area, const TCorner& Corner);

// A bold sans-serif face at a pixel size.
QFont BoldFace(int PixelSize);

} // namespace zz
