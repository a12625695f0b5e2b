// The glossy header panel at the top of both windows and the product logo on it.
#pragma once

#include <QColor>
#include <QImage>

namespace zz {

// The orange of the logo's letter i.
inline const QColor LogoOrange(0xC8, 0x3C, 0x0A);

// Paints the panel over rows 5 to 40: rim colour Outline, shaded from Shade at its top to white
// at its bottom, rounded at its left end and, when RoundRight, at its right end too (otherwise
// it runs off the picture). Then the logo near its left end: the ring spans about pixels 15-64
// by 14-37, the name follows it.
void PaintHeader(QImage& Image, const QColor& Outline, const QColor& Shade, bool RoundRight);

} // namespace zz
