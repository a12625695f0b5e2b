#include "resources/BuiltInPicture.h"

#include <QFile>
#include <QGuiApplication>

namespace zz {

namespace {

QString PathOf(const QString& Name) {
    return QStringLiteral(":/zozuzizu/") + Name;
}

} // namespace

QPixmap PictureForScreens(const QString& FileName) {
    // Qt's image reader gives a picture named "@2x" a device pixel ratio of 2.
    if (qApp->devicePixelRatio() > 1) {
        QString Sharp = FileName;
        Sharp.insert(Sharp.lastIndexOf(QLatin1Char('.')), QStringLiteral("@2x"));
        const QPixmap Picture(Sharp);
        if (!Picture.isNull())
            return Picture;
    }
    return QPixmap(FileName);
}

QPixmap BuiltInPicture(const QString& Name) {
    return PictureForScreens(PathOf(Name));
}

QIcon BuiltInIcon(const QStringList& Names) {
    // QIcon adds the "@2x" file of each when a screen has more than one device pixel per pixel.
    QIcon Icon;
    for (const QString& Name : Names)
        Icon.addFile(PathOf(Name));
    return Icon;
}

QByteArray BuiltInPictureFile(const QString& Name) {
    QFile File(PathOf(Name));
    return File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray();
}

} // namespace zz
