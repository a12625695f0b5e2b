// The application's cog-wheel cluster and the 16 × 16 images of the list and the tray.
#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPointF>

namespace zz {

// A shaded cog wheel with Teeth teeth and a hole, of outer Radius.
void PaintCog(QPainter& Painter, QPointF Centre, double Radius, const QColor& Colour,
              int Teeth = 8);

// The cluster: grey wheels behind, a blue one at the top, a yellow one at the bottom left and a
// green one at the bottom right.
QImage Cluster(int Size);

// Severity image of Level 1 to 4: a note with a pin, a screen with a padlock, a warning
// triangle, a red cross in a ring.
QImage Severity(int Level);

// Today's image 0 to 3: the cluster under a green, yellow, orange or red triangle; 4: alone.
QImage Today(int Index);

} // namespace zz
