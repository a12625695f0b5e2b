// The popup's skin for alert levels 1 to 4: one design in four colours, drawn at a Scale of 1 or 2.
#pragma once

#include <QImage>

namespace zz {

// Top band 205 × 54: outer band, glossy header with the logo, top edge of the body frame, and
// rows 49-53 plain fill colour.
QImage PopupTop(int Level, int Scale);

// Bottom band 205 × 16: rows 0-4 plain fill colour, then the bottom edge of the body frame.
QImage PopupBottom(int Level, int Scale);

// Left band, 15, 14, 13 or 14 pixels wide and 32, 32, 31 or 32 high.
QImage PopupLeft(int Level, int Scale);

} // namespace zz
