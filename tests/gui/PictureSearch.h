// Finding a picture in a window's grab.
#pragma once

#include <QImage>

// Whether Picture's opaque pixels lie somewhere in Shot, one pixel for one. Both in the same
// format.
inline bool Contains(const QImage& Shot, const QImage& Picture) {
    for (int Top = 0; Top + Picture.height() <= Shot.height(); ++Top) {
        for (int Left = 0; Left + Picture.width() <= Shot.width(); ++Left) {
            bool Same = true;
            for (int Y = 0; Same && Y < Picture.height(); ++Y)
                for (int X = 0; Same && X < Picture.width(); ++X)
                    if (qAlpha(Picture.pixel(X, Y)) == 255)
                        Same = Picture.pixel(X, Y) == Shot.pixel(Left + X, Top + Y);
            if (Same)
                return true;
        }
    }
    return false;
}
