// The pictures drawn by tools/artwork and built into the program, each with its drawing at twice
// the size ("name@2x.png") for screens of more than one device pixel per pixel.
#pragma once

#include <QByteArray>
#include <QIcon>
#include <QPixmap>
#include <QString>

namespace zz {

// The picture of the given name under the resource root, as "icon/app-16.png"; the drawing at
// twice the size, with a device pixel ratio of 2, where a screen has more than one device pixel
// per pixel. A null pixmap for a name that is not built in.
QPixmap BuiltInPicture(const QString& Name);

// The picture in FileName, or where a screen has more than one device pixel per pixel and the
// file "name@2x.ext" beside it can be read, that one with a device pixel ratio of 2.
QPixmap PictureForScreens(const QString& FileName);

// The pictures of the given names as one icon, each with its drawing at twice the size where a
// screen has more than one device pixel per pixel.
QIcon BuiltInIcon(const QStringList& Names);

// The same picture as the PNG file it was built from; empty for a name that is not built in.
QByteArray BuiltInPictureFile(const QString& Name);

} // namespace zz
