// zz_artwork: draws the notifier's pictures and its alert sound into a folder, for the build to
// compile into the program and to place beside it. Also writes contact-sheet.png, every picture
// enlarged three times, for looking at them all at once.
//
// Usage: zz_artwork <output folder>

#include "AlertsSkin.h"
#include "GifFile.h"
#include "Icons.h"
#include "Paint.h"
#include "PopupSkin.h"
#include "WavFile.h"

#include <QDir>
#include <QGuiApplication>
#include <QPainter>

#include <cstdio>
#include <utility>
#include <vector>

using namespace zz;

namespace {

struct TPicture {
    QString Name;
    QImage Image;
};

std::vector<TPicture> Pictures() {
    std::vector<TPicture> All;
    // The skins are opaque, 24-bit pictures.
    const auto Opaque = [](const QImage& Image) {
        return Image.convertToFormat(QImage::Format_RGB32);
    };
    for (int Level = 1; Level <= 4; ++Level) {
        All.push_back({QStringLiteral("popup/top-%1.png").arg(Level), Opaque(PopupTop(Level))});
        All.push_back(
            {QStringLiteral("popup/bottom-%1.png").arg(Level), Opaque(PopupBottom(Level))});
        All.push_back({QStringLiteral("popup/left-%1.png").arg(Level), Opaque(PopupLeft(Level))});
    }
    All.push_back({QStringLiteral("alerts/top.png"), Opaque(AlertsTop())});
    All.push_back({QStringLiteral("alerts/bottom.png"), Opaque(AlertsBottom())});
    All.push_back({QStringLiteral("alerts/right.png"), Opaque(AlertsRight())});
    All.push_back({QStringLiteral("alerts/left.png"), Opaque(AlertsLeft())});
    for (const int Size : {16, 32, 48, 128})
        All.push_back({QStringLiteral("icon/app-%1.png").arg(Size), Cluster(Size)});
    for (int Level = 1; Level <= 4; ++Level)
        All.push_back({QStringLiteral("severity/%1.png").arg(Level), Severity(Level)});
    for (int Index = 0; Index <= 4; ++Index)
        All.push_back({QStringLiteral("today/%1.png").arg(Index), Today(Index)});
    return All;
}

// Lays the pictures out in rows on a neutral grey, each enlarged three times.
QImage ContactSheet(const std::vector<TPicture>& All, const QImage& Tile) {
    constexpr int Scale = 3;
    constexpr int Gap = 12;
    constexpr int SheetWidth = 1700;
    std::vector<std::pair<QPoint, const QImage*>> Places;
    int X = Gap;
    int Y = Gap;
    int RowHeight = 0;
    const auto Place = [&](const QImage& Image) {
        const QSize Size = Image.size() * Scale;
        if (X + Size.width() > SheetWidth) {
            X = Gap;
            Y += RowHeight + Gap;
            RowHeight = 0;
        }
        Places.emplace_back(QPoint(X, Y), &Image);
        X += Size.width() + Gap;
        RowHeight = std::max(RowHeight, Size.height());
    };
    for (const TPicture& Picture : All)
        Place(Picture.Image);
    Place(Tile);
    QImage Sheet = Canvas(SheetWidth, Y + RowHeight + Gap, QColor(0x80, 0x84, 0x88));
    QPainter Painter(&Sheet);
    for (const auto& [At, Image] : Places)
        Painter.drawImage(QRect(At, Image->size() * Scale), *Image);
    return Sheet;
}

bool Save(const QImage& Image, const QString& FileName) {
    QDir().mkpath(QFileInfo(FileName).path());
    if (Image.save(FileName, "PNG"))
        return true;
    std::fprintf(stderr, "zz_artwork: cannot write %s\n", qPrintable(FileName));
    return false;
}

} // namespace

int main(int argc, char** argv) {
    // Lettering needs a GUI application, not a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication App(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "Usage: zz_artwork <output folder>\n");
        return 2;
    }
    const QString Folder = QString::fromLocal8Bit(argv[1]) + QLatin1Char('/');

    bool Ok = true;
    const std::vector<TPicture> All = Pictures();
    for (const TPicture& Picture : All)
        Ok = Save(Picture.Image, Folder + Picture.Name) && Ok;
    const QImage Tile = ContentTile();
    Ok = Save(ContactSheet(All, Tile), Folder + QStringLiteral("contact-sheet.png")) && Ok;

    QDir().mkpath(Folder + QStringLiteral("Ruveziv"));
    QDir().mkpath(Folder + QStringLiteral("Sounds"));
    if (!WriteGif(Tile, Folder + QStringLiteral("Ruveziv/content.gif"))) {
        std::fprintf(stderr, "zz_artwork: cannot write Ruveziv/content.gif\n");
        Ok = false;
    }
    if (!WriteChime(Folder + QStringLiteral("Sounds/alertreceived.wav"))) {
        std::fprintf(stderr, "zz_artwork: cannot write Sounds/alertreceived.wav\n");
        Ok = false;
    }
    return Ok ? 0 : 1;
}
