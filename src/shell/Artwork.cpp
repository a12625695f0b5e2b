#include "shell/Artwork.h"

#include "resources/BuiltInPicture.h"

namespace zz {

QIcon ApplicationIcon() {
    QIcon Icon;
    for (const int Size : {16, 32, 48, 128})
        Icon.addPixmap(BuiltInPicture(QStringLiteral("icon/app-%1.png").arg(Size)));
    return Icon;
}

QIcon SeverityImage(int Level) {
    return QIcon(BuiltInPicture(QStringLiteral("severity/%1.png").arg(Level)));
}

QIcon TodayImage(int Index) {
    return QIcon(BuiltInPicture(QStringLiteral("today/%1.png").arg(Index)));
}

} // namespace zz
