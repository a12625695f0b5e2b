// A minimal GIF writer (Qt reads GIF but cannot write it) and the list's background tile.
#pragma once

#include <QImage>
#include <QString>

namespace zz {

// Writes Image, which may hold at most 256 colours, as a GIF 89a file. The pixel codes are stored
// one per 9-bit LZW code with a clear code before the table would grow: valid for every decoder,
// merely not compressed. False if the file cannot be written or there are too many colours.
bool WriteGif(const QImage& Image, const QString& FileName);

// A light, quiet, tileable background for the alert list, 48 × 48 at a Scale of 1 or 2.
QImage ContentTile(int Scale);

} // namespace zz
