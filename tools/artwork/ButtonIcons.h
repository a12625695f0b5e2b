// The small icons of the painted buttons of "Today's Alerts", each drawn into a 14 × 14 box.
#pragma once

#include <QPainter>
#include <QRectF>

namespace zz {

void PaintStopIcon(QPainter& Painter, const QRectF& Box);     // red disc with a white bar
void PaintCheckIcon(QPainter& Painter, const QRectF& Box);    // page and magnifier
void PaintSettingsIcon(QPainter& Painter, const QRectF& Box); // blue disc with a white cog
void PaintArchiveIcon(QPainter& Painter, const QRectF& Box);  // blue badge, orange down-arrow

} // namespace zz
