#include "resources/BuiltInPicture.h"

#include <QFile>

namespace zz {

namespace {

QString ResourcePath(const QString& Name) {
    return QStringLiteral(":/zozuzizu/") + Name;
}

} // namespace

QPixmap BuiltInPicture(const QString& Name) {
    return QPixmap(ResourcePath(Name));
}

QByteArray BuiltInPictureFile(const QString& Name) {
    QFile File(ResourcePath(Name));
    return File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray();
}

} // namespace zz
