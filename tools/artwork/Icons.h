// The application's cog-wheel cluster and the 16 × 16 images of the list, the tray and the
// settings dialog's buttons, drawn at a Scale of 1 or 2.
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
// green one at the bottom right. Small sizes have fewer teeth, at either Scale.
QImage Cluster(int Size, int Scale);

// Severity image of Level 1 to 4: a note with a pin, a screen with a padlock, a warning
// triangle, a red cross in a ring.
QImage Severity(int Level, int Scale);

// Today's image 0 to 3: the cluster under a green, yellow, orange or red triangle; 4: alone.
QImage Today(int Index, int Scale);

// The settings dialog's buttons: a pencil for saving, a red cross for cancelling.
QImage Pencil(int Scale);
QImage RedCross(int Scale);

} // namespace zz
