/*
 * Loads the built-in pictures by resource name. The application icon is assembled from one picture
 * for each listed size. The severity and tray images are each one picture, named by their number.
 */
#include "shell/Artwork.h"

#include "resources/BuiltInPicture.h"

namespace zz {

namespace {

// One table drives both the icon and the icon-theme files, so the two always list the same sizes.
constexpr int ApplicationIconSizes[] = {16, 32, 48, 128};

QString ApplicationIconName(int Size) {
    return QStringLiteral("icon/app-%1.png").arg(Size);
}

} // namespace

QIcon ApplicationIcon() {
    QStringList Names;
    for (const int Size : ApplicationIconSizes)
        Names.append(ApplicationIconName(Size));
    return BuiltInIcon(Names);
}

std::vector<std::pair<int, std::string>> ApplicationIconFiles() {
    std::vector<std::pair<int, std::string>> Files;
    for (const int Size : ApplicationIconSizes)
        Files.emplace_back(Size, BuiltInPictureFile(ApplicationIconName(Size)).toStdString());
    return Files;
}

QIcon SeverityImage(int Level) {
    return BuiltInIcon({QStringLiteral("severity/%1.png").arg(Level)});
}

QIcon TodayImage(int Index) {
    return BuiltInIcon({QStringLiteral("today/%1.png").arg(Index)});
}

} // namespace zz
