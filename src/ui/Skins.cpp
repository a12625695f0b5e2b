/*
 * Builds the resource names of the popup's bands and of the alerts window's edges and loads them
 * as built-in pictures; a level or number outside 1 to 4 gives a null pixmap.
 */
#include "ui/Skins.h"

#include "resources/BuiltInPicture.h"

#include <QString>

namespace zz {

namespace {

QPixmap PopupBand(const char* Band, int Level) {
    if (Level < 1 || Level > 4)
        return {};
    // Band "bottom" at level 3, for example, is loaded from popup/bottom-3.png.
    return BuiltInPicture(QStringLiteral("popup/%1-%2.png").arg(QLatin1String(Band)).arg(Level));
}

} // namespace

QPixmap PopupTopImage(int Level) {
    return PopupBand("top", Level);
}

QPixmap PopupBottomImage(int Level) {
    return PopupBand("bottom", Level);
}

QPixmap PopupLeftImage(int Level) {
    return PopupBand("left", Level);
}

QPixmap AlertsFormImage(int Number) {
    static const char* const Names[] = {"top", "bottom", "right", "left"};
    if (Number < 1 || Number > 4)
        return {};
    return BuiltInPicture(QStringLiteral("alerts/%1.png").arg(QLatin1String(Names[Number - 1])));
}

} // namespace zz
