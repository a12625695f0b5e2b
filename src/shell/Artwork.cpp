#include "shell/Artwork.h"

#include "resources/BuiltInPicture.h"

namespace zz {

QIcon ApplicationIcon() {
    QStringList Names;
    for (const int Size : {16, 32, 48, 128})
        Names.append(QStringLiteral("icon/app-%1.png").arg(Size));
    return BuiltInIcon(Names);
}

QIcon SeverityImage(int Level) {
    return BuiltInIcon({QStringLiteral("severity/%1.png").arg(Level)});
}

QIcon TodayImage(int Index) {
    return BuiltInIcon({QStringLiteral("today/%1.png").arg(Index)});
}

} // namespace zz
