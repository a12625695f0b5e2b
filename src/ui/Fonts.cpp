#include "ui/Fonts.h"

#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>

namespace zz {

namespace {

QFont Face(const QString& Family, int PointSize, bool Bold) {
    QFont Font(Family, PointSize, Bold ? QFont::Bold : QFont::Normal);
    Font.setStyleHint(QFont::SansSerif);
    return Font;
}

bool Known(const QString& Family) {
    return QFontDatabase::families().contains(Family, Qt::CaseInsensitive);
}

const QString WineFonts = QStringLiteral("/usr/share/wine/fonts/");
const QString DejaVuFonts = QStringLiteral("/usr/share/fonts/truetype/dejavu/");

} // namespace

QFont PopupFont() {
    return Face(QStringLiteral("Tahoma"), 9, true);
}

QFont ListFont() {
    return Face(QStringLiteral("Verdana"), 10, true);
}

QFont DialogFont() {
    return Face(QStringLiteral("MS Sans Serif"), 8, false);
}

void LoadFace(const QString& Family, const QStringList& Files, const QString& Substitute) {
    // Every file is offered: a family's bold face lives in a file of its own.
    for (const QString& File : Files)
        if (QFileInfo::exists(File))
            QFontDatabase::addApplicationFont(File);
    if (Known(Family))
        return;
    const QString Stand = Known(Substitute)
                              ? Substitute
                              : QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    QFont::insertSubstitution(Family, Stand);
}

void LoadFonts() {
    LoadFace(QStringLiteral("Tahoma"),
             {WineFonts + QStringLiteral("tahoma.ttf"), WineFonts + QStringLiteral("tahomabd.ttf")},
             QStringLiteral("DejaVu Sans"));
    // Wine's MS Sans Serif holds bitmaps of 13, 16 and 20 pixels only: on a high-DPI screen its
    // letters come out small and spaced far apart, so the scalable Tahoma takes its place there.
    if (qApp->devicePixelRatio() > 1)
        LoadFace(QStringLiteral("MS Sans Serif"), {}, QStringLiteral("Tahoma"));
    else
        LoadFace(QStringLiteral("MS Sans Serif"), {WineFonts + QStringLiteral("ms_sans_serif.ttf")},
                 QStringLiteral("DejaVu Sans"));
    LoadFace(QStringLiteral("Verdana"),
             {DejaVuFonts + QStringLiteral("DejaVuSans.ttf"),
              DejaVuFonts + QStringLiteral("DejaVuSans-Bold.ttf")},
             QStringLiteral("DejaVu Sans"));
}

} // namespace zz
