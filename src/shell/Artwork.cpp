#include "shell/Artwork.h"

#include "resources/BuiltInPicture.h"

namespace zz {

namespace {

constexpr int ApplicationIconSizes[] = {16, 32, 48, 128};

QString ApplicationIconName(int Size) {
    return QStringLiteral("icon/app-%1.png").arg(Size);
}

} // namespace

QIcon ApplicationIcon() {
    QIcon Icon;
    for (const int Size : ApplicationIconSizes)
        Icon.addPixmap(BuiltInPicture(ApplicationIconName(Size)));
    return Icon;
}

std::vector<std::pair<int, std::string>> ApplicationIconFiles() {
    std::vector<std::pair<int, std::string>> Files;
    for (const int Size : ApplicationIconSizes)
        Files.emplace_back(Size, BuiltInPictureFile(ApplicationIconName(Size)).toStdString());
    return Files;
}

QIcon SeverityImage(int Level) {
    return QIcon(BuiltInPicture(QStringLiteral("severity/%1.png").arg(Level)));
}

QIcon TodayImage(int Index) {
    return QIcon(BuiltInPicture(QStringLiteral("today/%1.png").arg(Index)));
}

} // namespace zz
