// The pictures drawn by tools/artwork and built into the program.
#pragma once

#include <QByteArray>
#include <QPixmap>
#include <QString>

namespace zz {

// The picture of the given name under the resource root, as "icon/app-16.png"; a null pixmap
// for a name that is not built in.
QPixmap BuiltInPicture(const QString& Name);

// The same picture as the PNG file it was built from; empty for a name that is not built in.
QByteArray BuiltInPictureFile(const QString& Name);

} // namespace zz
