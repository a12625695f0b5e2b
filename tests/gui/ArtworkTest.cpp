// The built-in pictures and the files placed beside the notifier.
#include "shell/Artwork.h"
#include "ui/Skins.h"

#include <QFile>
#include <QImage>
#include <QImageReader>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

using namespace zz;

namespace {

// A resource path under :/zozuzizu/ and its expected size in pixels.
struct TPictureCase {
    const char* Name;
    int Width;
    int Height;
};

QImage Picture(const QString& Name) {
    // A missing resource gives a null image, which the size tests catch.
    return QImage(QStringLiteral(":/zozuzizu/") + Name);
}

const QColor LogoOrange(0xC8, 0x3C, 0x0A);

const TPictureCase Pictures[] = {
    {"popup/top-1.png", 205, 54},    {"popup/top-2.png", 205, 54},
    {"popup/top-3.png", 205, 54},    {"popup/top-4.png", 205, 54},
    {"popup/bottom-1.png", 205, 16}, {"popup/bottom-2.png", 205, 16},
    {"popup/bottom-3.png", 205, 16}, {"popup/bottom-4.png", 205, 16},
    {"popup/left-1.png", 15, 32},    {"popup/left-2.png", 14, 32},
    {"popup/left-3.png", 13, 31},    {"popup/left-4.png", 14, 32},
    {"alerts/top.png", 529, 55},     {"alerts/bottom.png", 529, 38},
    {"alerts/right.png", 15, 262},   {"alerts/left.png", 7, 262},
    {"icon/app-16.png", 16, 16},     {"icon/app-32.png", 32, 32},
    {"icon/app-48.png", 48, 48},     {"icon/app-128.png", 128, 128},
    {"severity/1.png", 16, 16},      {"severity/2.png", 16, 16},
    {"severity/3.png", 16, 16},      {"severity/4.png", 16, 16},
    {"today/0.png", 16, 16},         {"today/1.png", 16, 16},
    {"today/2.png", 16, 16},         {"today/3.png", 16, 16},
    {"today/4.png", 16, 16},         {"button/save.png", 16, 16},
    {"button/cancel.png", 16, 16},
};

// The pixels of Image, each made a square of two by two.
QImage Doubled(const QImage& Image) {
    // FastTransformation copies the nearest pixel, so each pixel becomes an exact 2-by-2 block.
    // Equality with such a doubling therefore means a picture was only upscaled.
    return Image.scaled(Image.size() * 2, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

QImage AtTwice(const char* Name) {
    QString Sharp = QString::fromLatin1(Name);
    Sharp.insert(Sharp.lastIndexOf(QLatin1Char('.')), QStringLiteral("@2x"));
    return Picture(Sharp);
}

} // namespace

TEST(ArtworkTest, EveryPictureIsBuiltInAtItsSize) {
    for (const TPictureCase& Case : Pictures) {
        SCOPED_TRACE(Case.Name);
        const QImage Image = Picture(QString::fromLatin1(Case.Name));
        ASSERT_FALSE(Image.isNull());
        EXPECT_EQ(Image.size(), QSize(Case.Width, Case.Height));
    }
}

// Each picture's drawing for high-DPI screens has exactly twice its size and is drawn at that size:
// lettering, icons and curves differ from the ordinary picture with doubled pixels. Only the
// straight frame edges, whose steps are whole pixels wide, are those doubled pixels.
TEST(ArtworkTest, EveryPictureIsAlsoDrawnAtTwiceItsSize) {
    // Only these frame edges are expected to equal the doubled ordinary picture; every other
    // picture must differ from it.
    const QStringList StraightEdges = {"popup/left-1.png", "popup/left-2.png", "popup/left-3.png",
                                       "popup/left-4.png", "alerts/right.png", "alerts/left.png"};
    for (const TPictureCase& Case : Pictures) {
        SCOPED_TRACE(Case.Name);
        const QImage Ordinary = Picture(QString::fromLatin1(Case.Name));
        const QImage Sharp = AtTwice(Case.Name);
        ASSERT_FALSE(Sharp.isNull());
        EXPECT_EQ(Sharp.size(), QSize(Case.Width, Case.Height) * 2);
        // The formats must match, so the equality checks below compare pixels of the same kind.
        EXPECT_EQ(Sharp.format(), Ordinary.format());
        if (StraightEdges.contains(QLatin1String(Case.Name)))
            EXPECT_EQ(Sharp, Doubled(Ordinary));
        else
            EXPECT_NE(Sharp, Doubled(Ordinary));
    }
}

// The files /INSTALL gives the desktop's icon theme: each a PNG of the square size it is filed
// under, the same picture as the windows' icon at that size.
TEST(ArtworkTest, TheApplicationIconFilesArePngsOfTheirSizes) {
    const auto Files = ApplicationIconFiles();
    std::vector<int> Sizes;
    for (const auto& [Size, Png] : Files) {
        SCOPED_TRACE(Size);
        Sizes.push_back(Size);
        // fromRawData wraps the bytes without copying, and Png outlives the image built from them.
        const QImage Image = QImage::fromData(
            QByteArray::fromRawData(Png.data(), static_cast<qsizetype>(Png.size())), "PNG");
        ASSERT_FALSE(Image.isNull());
        EXPECT_EQ(Image.size(), QSize(Size, Size));
        // The icon's pixmap is converted to the file's format so that only the pixels are
        // compared.
        EXPECT_EQ(Image, ApplicationIcon().pixmap(Size).toImage().convertToFormat(Image.format()));
    }
    // Checked after the loop: the sizes must be exactly these four, in this order.
    EXPECT_EQ(Sizes, (std::vector<int>{16, 32, 48, 128}));
}

TEST(ArtworkTest, SkinAccessorsAndIconsLoadTheResources) {
    for (int Level = 1; Level <= 4; ++Level) {
        EXPECT_EQ(PopupTopImage(Level).size(), QSize(205, 54));
        EXPECT_EQ(PopupBottomImage(Level).size(), QSize(205, 16));
        EXPECT_FALSE(SeverityImage(Level).pixmap(16, 16).isNull());
    }
    // Index 2 has the size of alerts/bottom.png.
    EXPECT_EQ(AlertsFormImage(2).size(), QSize(529, 38));
    for (int Index = 0; Index <= 4; ++Index)
        EXPECT_EQ(TodayImage(Index).pixmap(16, 16).size(), QSize(16, 16));
    // Four sizes, matching the four app-*.png pictures.
    EXPECT_EQ(ApplicationIcon().availableSizes().size(), 4);
    EXPECT_EQ(ApplicationIcon().pixmap(128, 128).size(), QSize(128, 128));
}

// The text area overlaps rows 49-53 of the top band, rows 0-4 of the bottom band and the inner
// columns of the left band: there each level's skin must be its plain fill colour.
TEST(ArtworkTest, PopupSkinsAreTheLevelsFillWhereTheTextAreaLies) {
    // One fill per level, indexed by Level - 1.
    static const QColor Fills[] = {QColor(0xDD, 0xEB, 0xFB), QColor(0xFB, 0xFB, 0x5B),
                                   QColor(0xFB, 0xE3, 0xD8), QColor(0xFB, 0xE2, 0xE2)};
    for (int Level = 1; Level <= 4; ++Level) {
        SCOPED_TRACE(Level);
        const QColor Fill = Fills[Level - 1];
        const QImage Top = Picture(QStringLiteral("popup/top-%1.png").arg(Level));
        const QImage Bottom = Picture(QStringLiteral("popup/bottom-%1.png").arg(Level));
        const QImage Left = Picture(QStringLiteral("popup/left-%1.png").arg(Level));
        // x = 204 is the last column of the 205-pixel bands, and the rows checked are the first
        // and last of each overlapped range.
        for (const int X : {24, 100, 204}) {
            for (const int Y : {49, 53})
                EXPECT_EQ(Top.pixelColor(X, Y), Fill) << X << "," << Y;
            for (const int Y : {0, 4})
                EXPECT_EQ(Bottom.pixelColor(X, Y), Fill) << X << "," << Y;
        }
        EXPECT_EQ(Left.pixelColor(Left.width() - 1, 10), Fill);
        // Points outside the text area must not be the fill. This keeps a plain single-colour band
        // from passing.
        EXPECT_NE(Top.pixelColor(100, 2), Fill);
        EXPECT_NE(Bottom.pixelColor(100, 15), Fill);
        // Each popup level carries the logo at the same point as the alerts top band.
        EXPECT_EQ(Top.pixelColor(39, 29), LogoOrange);
    }
}

TEST(ArtworkTest, AlertsSkinCarriesTheLogoAndTheInnerGrey) {
    const QImage Top = Picture(QStringLiteral("alerts/top.png"));
    EXPECT_EQ(Top.pixelColor(39, 29), LogoOrange);
    EXPECT_EQ(Top.pixelColor(264, 53), QColor(0xE9, 0xE9, 0xE9));
    // The bar under the buttons is near white; a caption's letters are dark.
    const QImage Bottom = Picture(QStringLiteral("alerts/bottom.png"));
    EXPECT_GT(Bottom.pixelColor(420, 30).lightness(), 235);
    // Counts pixels with lightness below 100 in the 53-by-18 box from (18, 8) to (70, 25).
    int Dark = 0;
    for (int X = 18; X <= 70; ++X)
        for (int Y = 8; Y <= 25; ++Y)
            Dark += Bottom.pixelColor(X, Y).lightness() < 100 ? 1 : 0;
    EXPECT_GT(Dark, 20);
}

TEST(ArtworkTest, ListBackgroundLiesBesideTheNotifierAsALightGif) {
    QImageReader Reader(QStringLiteral(ZZ_NOTIFIER_DIR "/Ruveziv/content.gif"));
    // QImageReader detects the format from the file's content, so "gif" means the bytes are GIF
    // and not just the name.
    EXPECT_EQ(Reader.format(), "gif");
    const QImage Tile = Reader.read();
    ASSERT_FALSE(Tile.isNull()) << Reader.errorString().toStdString();
    ASSERT_GE(Tile.width(), 16);
    for (int Y = 0; Y < Tile.height(); ++Y)
        for (int X = 0; X < Tile.width(); ++X)
            ASSERT_GT(Tile.pixelColor(X, Y).lightness(), 220) << X << "," << Y;
}

TEST(ArtworkTest, TheListBackgroundForHighDpiScreensIsTheTileDrawnAtTwiceItsSize) {
    const QImage Tile(QStringLiteral(ZZ_NOTIFIER_DIR "/Ruveziv/content.gif"));
    QImageReader Reader(QStringLiteral(ZZ_NOTIFIER_DIR "/Ruveziv/content@2x.gif"));
    EXPECT_EQ(Reader.format(), "gif");
    const QImage Sharp = Reader.read();
    ASSERT_FALSE(Sharp.isNull()) << Reader.errorString().toStdString();
    EXPECT_EQ(Sharp.size(), Tile.size() * 2);
    // Both are converted to RGB32 so that only the pixels are compared. The inequality rules out a
    // plain nearest-pixel doubling.
    EXPECT_NE(Sharp.convertToFormat(QImage::Format_RGB32),
              Doubled(Tile).convertToFormat(QImage::Format_RGB32));
}

TEST(ArtworkTest, AlertSoundLiesBesideTheNotifierAsPcmWave) {
    QFile File(QStringLiteral(ZZ_NOTIFIER_DIR "/Sounds/alertreceived.wav"));
    ASSERT_TRUE(File.open(QIODevice::ReadOnly));
    const QByteArray Wave = File.readAll();
    ASSERT_GT(Wave.size(), 44);
    // Reads a little-endian 16-bit word at At; Long joins two such words.
    const auto Word = [&Wave](int At) {
        return static_cast<quint16>(static_cast<quint8>(Wave[At]) |
                                    static_cast<quint8>(Wave[At + 1]) << 8);
    };
    const auto Long = [&](int At) { return static_cast<quint32>(Word(At) | Word(At + 2) << 16); };
    EXPECT_EQ(Wave.left(4), "RIFF");
    // The canonical 44-byte header: the RIFF size is the file size minus 8.
    EXPECT_EQ(Long(4), static_cast<quint32>(Wave.size() - 8));
    EXPECT_EQ(Wave.mid(8, 8), "WAVEfmt ");
    EXPECT_EQ(Word(20), 1);  // PCM
    EXPECT_EQ(Word(34), 16); // bits a sample
    // The byte rate at offset 28 equals the sample rate at 24 times the channels at 22 times 2
    // bytes per sample; for example, 22050 Hz mono gives 44100.
    EXPECT_EQ(Long(28), Long(24) * Word(22) * 2);
    EXPECT_EQ(Wave.mid(36, 4), "data");
    // The data chunk must fill the rest of the file after the 44-byte header.
    EXPECT_EQ(Long(40), static_cast<quint32>(Wave.size() - 44));
    // A sound, not silence: somewhere the samples reach a fair loudness.
    int Loudest = 0;
    // Samples are read as signed 16-bit values. The peak must pass 8000 out of a possible 32767.
    for (int At = 44; At + 1 < Wave.size(); At += 2)
        Loudest = std::max(Loudest, std::abs(static_cast<qint16>(Word(At))));
    EXPECT_GT(Loudest, 8000);
}
