// zz_artwork: draws the notifier's pictures and its alert sound into a folder, for the build to
// compile into the program and to place beside it, each picture and the list background also
// drawn at twice the size for high-DPI screens ("name@2x.png"). Also writes contact-sheet.png,
// every picture enlarged three times, for looking at them all at once.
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
#include <functional>
#include <utility>
#include <vector>

using namespace zz;

namespace {

struct TPicture {
    QString Name;
    std::function<QImage(int Scale)> Draw;
};

std::vector<TPicture> Pictures() {
    std::vector<TPicture> All;
    // The skins are opaque, 24-bit pictures.
    const auto Opaque = [](std::function<QImage(int Scale)> Draw) {
        return [Draw](int Scale) { return Draw(Scale).convertToFormat(QImage::Format_RGB32); };
    };
    for (int Level = 1; Level <= 4; ++Level) {
        All.push_back({QStringLiteral("popup/top-%1.png").arg(Level),
                       Opaque([Level](int Scale) { return PopupTop(Level, Scale); })});
        All.push_back({QStringLiteral("popup/bottom-%1.png").arg(Level),
                       Opaque([Level](int Scale) { return PopupBottom(Level, Scale); })});
        All.push_back({QStringLiteral("popup/left-%1.png").arg(Level),
                       Opaque([Level](int Scale) { return PopupLeft(Level, Scale); })});
    }
    All.push_back({QStringLiteral("alerts/top.png"), Opaque(AlertsTop)});
    All.push_back({QStringLiteral("alerts/bottom.png"), Opaque(AlertsBottom)});
    All.push_back({QStringLiteral("alerts/right.png"), Opaque(AlertsRight)});
    All.push_back({QStringLiteral("alerts/left.png"), Opaque(AlertsLeft)});
    for (const int Size : {16, 32, 48, 128})
        All.push_back({QStringLiteral("icon/app-%1.png").arg(Size),
                       [Size](int Scale) { return Cluster(Size, Scale); }});
    for (int Level = 1; Level <= 4; ++Level)
        All.push_back({QStringLiteral("severity/%1.png").arg(Level),
                       [Level](int Scale) { return Severity(Level, Scale); }});
    for (int Index = 0; Index <= 4; ++Index)
        All.push_back({QStringLiteral("today/%1.png").arg(Index),
                       [Index](int Scale) { return Today(Index, Scale); }});
    All.push_back({QStringLiteral("button/save.png"), Pencil});
    All.push_back({QStringLiteral("button/cancel.png"), RedCross});
    return All;
}

// The name of the drawing at Scale 2, as Qt looks for it: "popup/top-1@2x.png".
QString AtTwice(const QString& Name) {
    const qsizetype Dot = Name.lastIndexOf(QLatin1Char('.'));
    return Name.left(Dot) + QStringLiteral("@2x") + Name.mid(Dot);
}

// Lays the pictures out in rows on a neutral grey, each enlarged three times.
QImage ContactSheet(const std::vector<QImage>& All, const QImage& Tile) {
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
    for (const QImage& Image : All)
        Place(Image);
    Place(Tile);
    QImage Sheet = Canvas(SheetWidth, Y + RowHeight + Gap, 1, QColor(0x80, 0x84, 0x88));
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
    std::vector<QImage> AtScaleOne;
    for (const TPicture& Picture : Pictures()) {
        AtScaleOne.push_back(Picture.Draw(1));
        Ok = Save(AtScaleOne.back(), Folder + Picture.Name) && Ok;
        Ok = Save(Picture.Draw(2), Folder + AtTwice(Picture.Name)) && Ok;
    }
    Ok = Save(ContactSheet(AtScaleOne, ContentTile(1)),
              Folder + QStringLiteral("contact-sheet.png")) &&
         Ok;

    QDir().mkpath(Folder + QStringLiteral("Ruveziv"));
    QDir().mkpath(Folder + QStringLiteral("Sounds"));
    const QString Background = QStringLiteral("Ruveziv/content.gif");
    for (const int Scale : {1, 2}) {
        const QString Name = Scale == 1 ? Background : AtTwice(Background);
        if (!WriteGif(ContentTile(Scale), Folder + Name)) {
            std::fprintf(stderr, "zz_artwork: cannot write %s\n", qPrintable(Name));
            Ok = false;
        }
    }
    if (!WriteChime(Folder + QStringLiteral("Sounds/alertreceived.wav"))) {
        std::fprintf(stderr, "zz_artwork: cannot write Sounds/alertreceived.wav\n");
        Ok = false;
    }
    return Ok ? 0 : 1;
}
