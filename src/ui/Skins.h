// The pictures the windows are painted with, built into the program as resources; on a high-DPI
// screen each is its drawing at twice the size, with a device pixel ratio of 2, and its sizes
// below are in pixels of the window.
#pragma once

#include <QPixmap>

namespace zz {

// The popup's bands for Level 1 to 4: top 205 × 54, bottom 205 × 16, left 13 to 15 × 31 or 32.
// A null pixmap for any other level.
QPixmap PopupTopImage(int Level);
QPixmap PopupBottomImage(int Level);
QPixmap PopupLeftImage(int Level);

// The edges of "Today's Alerts": Image1 the top (529 × 55), Image2 the bottom with the painted
// button bar (529 × 38), Image3 the right (15 × 262), Image4 the left (7 × 262).
QPixmap AlertsFormImage(int Number);

} // namespace zz
