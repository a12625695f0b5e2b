/*
 * Paints frame corners pixel by pixel and holds the colour, canvas and font helpers the pictures
 * share. Canvas stores the Scale as the device pixel ratio and ScaleOf reads it back, so
 * PaintCorner learns from the image alone how many device pixels one profile step spans.
 */
#include "Paint.h"

#include <algorithm>
#include <cmath>

namespace zz {

QColor Mix(const QColor& A, const QColor& B, double T) {
    const auto Channel = [T](int From, int To) {
        // Each channel, alpha included, moves the share T of the way and is rounded: 0 to 255 at T
        // = 0.65 gives 165.75, so 166.
        return static_cast<int>(std::lround(From + (To - From) * T));
    };
    return QColor(Channel(A.red(), B.red()), Channel(A.green(), B.green()),
                  Channel(A.blue(), B.blue()), Channel(A.alpha(), B.alpha()));
}

QImage Canvas(int Width, int Height, int Scale, const QColor& Fill) {
    QImage Image(Width * Scale, Height * Scale, QImage::Format_ARGB32);
    Image.setDevicePixelRatio(Scale);
    Image.fill(Fill);
    return Image;
}

int ScaleOf(const QImage& Image) {
    return static_cast<int>(std::lround(Image.devicePixelRatio()));
}

namespace {

// Anti-aliased: step N of the profile spans the depths N - 0.5 to N + 0.5, and a pixel 1 / Scale
// wide centred at Depth takes the next step in the share of it that lies past that border.
QColor ProfileAt(const TProfile& Profile, double Depth, int Scale) {
    // Inset is 0 at Scale 1 and 0.25 at Scale 2; there, Depth 1.6 gives Floor 1 and Share 0.7, so
    // the colour lies 70% of the way from step 1 to step 2.
    const double Inset = 0.5 - 0.5 / Scale;
    const double Floor = std::floor(Depth - Inset);
    const int Step = static_cast<int>(Floor);
    const double Share = std::clamp((Depth - Inset - Floor) * Scale, 0.0, 1.0);
    return Mix(Profile(Step), Profile(Step + 1), Share);
}

} // namespace

void PaintCorner(QImage& Image, const QRect& Area, const TCorner& Corner) {
    const int Scale = ScaleOf(Image);
    const double CentreX = Corner.RimX + 0.5 + Corner.InwardX * Corner.Radius;
    const double CentreY = Corner.RimY + 0.5 + Corner.InwardY * Corner.Radius;
    const QRect Pixels(Area.topLeft() * Scale, Area.size() * Scale);
    for (int Y = Pixels.top(); Y <= Pixels.bottom(); ++Y) {
        for (int X = Pixels.left(); X <= Pixels.right(); ++X) {
            // Negative Dx and Dy mean the pixel centre lies outward of the circle's centre, which
            // sits Radius inward of the rims; only where both are negative does the rounded
            // quarter apply.
            const double Dx = ((X + 0.5) / Scale - CentreX) * Corner.InwardX;
            const double Dy = ((Y + 0.5) / Scale - CentreY) * Corner.InwardY;
            const int DepthX = (X / Scale - Corner.RimX) * Corner.InwardX;
            const int DepthY = (Y / Scale - Corner.RimY) * Corner.InwardY;
            QColor Colour;
            if (Dx < 0 && Dy < 0) {
                const double Depth = Corner.Radius - std::hypot(Dx, Dy);
                Colour = ProfileAt(-Dx > -Dy ? Corner.Side : Corner.Across, Depth, Scale);
            } else if (Dx < 0) {
                Colour = Corner.Side(DepthX);
            } else if (Dy < 0) {
                Colour = Corner.Across(DepthY);
            } else {
                // Past both centre lines the nearer edge wins, ties going to Across; integer
                // depths make each profile step Scale device pixels wide.
                Colour = DepthX < DepthY ? Corner.Side(DepthX) : Corner.Across(DepthY);
            }
            Image.setPixelColor(X, Y, Colour);
        }
    }
}

QFont BoldFace(int PixelSize) {
    QFont Font(QStringLiteral("DejaVu Sans"));
    Font.setStyleHint(QFont::SansSerif);
    Font.setPixelSize(PixelSize);
    Font.setBold(true);
    Font.setHintingPreference(QFont::PreferFullHinting);
    return Font;
}

} // namespace zz
