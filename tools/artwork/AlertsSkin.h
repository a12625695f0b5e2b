// The skin of "Today's Alerts": four grey edges around the list, the bottom one carrying the
// painted button bar.
#pragma once

#include <QImage>

namespace zz {

QImage AlertsTop();    // 529 × 55: header panel with the logo, top edge of the body frame
QImage AlertsBottom(); // 529 × 38: bottom edge of the frame, the bar with five buttons
QImage AlertsRight();  // 15 × 262
QImage AlertsLeft();   // 7 × 262

} // namespace zz
