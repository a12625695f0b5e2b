// The skin of "Today's Alerts": four grey edges around the list, the bottom one carrying the
// painted button bar. Drawn at a Scale of 1 or 2.
#pragma once

#include <QImage>

namespace zz {

QImage AlertsTop(int Scale);    // 529 × 55: header panel with the logo, top edge of the body frame
QImage AlertsBottom(int Scale); // 529 × 38: bottom edge of the frame, the bar with five buttons
QImage AlertsRight(int Scale);  // 15 × 262
QImage AlertsLeft(int Scale);   // 7 × 262

} // namespace zz
