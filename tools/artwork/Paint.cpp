#include "Paint.h"

#include <cmath>

namespace zz {

QColor Mix(const QColor& A, const QColor& B, double T) {
    const auto Channel = [T](int From, int To) {
        return static_cast<int>(std::lround(From + (To - From) * T));
    };
    return QColor(Channel(A.red(), B.red()), Channel(A.green(), B.green()),
                  Channel(A.blue(), B.blue()), Channel(A.alpha(), B.alpha()));
}

QImage Canvas(int Width, int Height, const QColor& Fill) {
    QImage Image(Width, Height, QImage::Format_ARGB32);
    Image.fill(Fill);
    return Image;
}

namespace {

// Anti-aliased: a fractional depth blends the two neighbouring steps of the profile.
QColor ProfileAt(const TProfile& Profile, double Depth) {
    const double Floor = std::floor(Depth);
    const int Step = static_cast<int>(Floor);
    return Mix(Profile(Step), Profile(Step + 1), Depth - Floor);
}

} // namespace

void PaintCorner(QImage& Image, const QRect& Area, const TCorner& Corner) {
    const double CentreX = Corner.RimX + 0.5 + Corner.InwardX * Corner.Radius;
    const double CentreY = Corner.RimY + 0.5 + Corner.InwardY * Corner.Radius;
    for (int Y = Area.top(); Y <= Area.bottom(); ++Y) {
        for (int X = Area.left(); X <= Area.right(); ++X) {
            const double Dx = (X + 0.5 - CentreX) * Corner.InwardX;
            const double Dy = (Y + 0.5 - CentreY) * Corner.InwardY;
            const int DepthX = (X - Corner.RimX) * Corner.InwardX;
            const int DepthY = (Y - Corner.RimY) * Corner.InwardY;
            QColor Colour;
            if (Dx < 0 && Dy < 0) {
                const double Depth = Corner.Radius - std::hypot(Dx, Dy);
                Colour = ProfileAt(-Dx > -Dy ? Corner.Side : Corner.Across, Depth);
            } else if (Dx < 0) {
                Colour = Corner.Side(DepthX);
            } else if (Dy < 0) {
                Colour = Corner.Across(DepthY);
            } else {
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
