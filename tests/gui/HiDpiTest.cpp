// The windows and icons on a screen of twice the pixel density: every picture is its drawing at
// twice the size, shown one device pixel for one, in windows as large in their own pixels as at
// the ordinary scale.
#include "settings/Paths.h"
#include "settings/SettingsForm.h"
#include "shell/Artwork.h"
#include "ui/AlertsForm.h"
#include "ui/AlertsList.h"
#include "ui/Fonts.h"
#include "ui/PopupForm.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

#include "PictureSearch.h"
#include "RunUntil.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <map>
#include <utility>

using namespace zz;

namespace {

QImage Argb(const QImage& Image) {
    return Image.convertToFormat(QImage::Format_ARGB32);
}

QPixmap BuiltIn(const QString& Name) {
    return QPixmap(QStringLiteral(":/zozuzizu/") + Name);
}

QString AtTwice(QString Name) {
    return Name.insert(Name.lastIndexOf(QLatin1Char('.')), QStringLiteral("@2x"));
}

// What a label of Size (in the window's pixels) looks like on this screen when it stretches
// Picture over itself, as the windows' skin labels do.
QImage LabelShot(const QPixmap& Picture, QSize Size) {
    QLabel Label;
    Label.setScaledContents(true);
    Label.setPixmap(Picture);
    Label.resize(Size);
    return Argb(Label.grab().toImage());
}

// Whether, somewhere in Area of Shot, two device rows that one pixel of the ordinary scale
// covers differ sharply, as a letter's edge drawn at twice the size does. A picture of the
// ordinary size enlarged has no such step: doubled rows are equal, smoothed ones differ by at
// most about half a step.
bool HasStepWithinAPixel(const QImage& Shot, const QRect& Area) {
    for (int Y = Area.top() & ~1; Y + 1 <= Area.bottom(); Y += 2)
        for (int X = Area.left(); X <= Area.right(); ++X)
            if (std::abs(Shot.pixelColor(X, Y).lightness() -
                         Shot.pixelColor(X, Y + 1).lightness()) >= 128)
                return true;
    return false;
}

// The skin label showing Name over Place: the drawing at twice the size, one device pixel for
// one in the label's own pixels, and not the ordinary picture enlarged.
void ExpectSkin(QLabel* Skin, const QString& Name, const QRect& Place) {
    SCOPED_TRACE(Name.toStdString());
    ASSERT_NE(Skin, nullptr);
    const QPixmap Ordinary = BuiltIn(Name);
    const QPixmap Sharp = BuiltIn(AtTwice(Name));
    EXPECT_EQ(Skin->geometry(), Place);
    EXPECT_EQ(Skin->pixmap().devicePixelRatio(), 2.0);
    EXPECT_EQ(Skin->pixmap().size(), Ordinary.size() * 2);
    const QImage Shot = Argb(Skin->grab().toImage());
    EXPECT_EQ(Shot.size(), Place.size() * 2);
    EXPECT_EQ(Shot, LabelShot(Sharp, Place.size()));
    EXPECT_NE(Shot, LabelShot(Ordinary, Place.size()));
}

class TemporaryNotifierFolder {
public:
    TemporaryNotifierFolder() {
        InitPathsAt(Folder.path().toStdString());
        QDir(Folder.path()).mkpath(QStringLiteral("Temp"));
        QDir(Folder.path()).mkpath(QStringLiteral("Ruveziv"));
        for (const char* Name : {"Ruveziv/content.gif", "Ruveziv/content@2x.gif"})
            QFile::copy(QStringLiteral(ZZ_NOTIFIER_DIR "/") + QLatin1String(Name),
                        Folder.filePath(QLatin1String(Name)));
    }
    QTemporaryDir Folder;
};

} // namespace

TEST(HiDpiTest, TheScreenHasTwoDevicePixelsPerPixel) {
    EXPECT_EQ(qApp->devicePixelRatio(), 2.0);
}

TEST(HiDpiTest, ThePopupKeepsItsSizeAndShowsEachLevelsSkinDrawnAtTwiceTheSize) {
    const std::array<int, 4> LeftWidths = {15, 14, 13, 14};
    for (int Level = 1; Level <= 4; ++Level) {
        SCOPED_TRACE(Level);
        TPPfrm Popup;
        Popup.AlertTitle = "Security update for Windows XP";
        Popup.Level = static_cast<std::uint8_t>(Level);
        Popup.ShowPopup();
        EXPECT_EQ(Popup.size(), QSize(226, 113));
        const QPixmap Shot = Popup.grab();
        EXPECT_EQ(Shot.devicePixelRatio(), 2.0);
        EXPECT_EQ(Shot.size(), QSize(452, 226));

        auto* Top = Popup.findChild<QLabel*>("TopImage");
        ExpectSkin(Top, QStringLiteral("popup/top-%1.png").arg(Level), QRect(0, 0, 226, 54));
        ExpectSkin(Popup.findChild<QLabel*>("BottomImage"),
                   QStringLiteral("popup/bottom-%1.png").arg(Level), QRect(0, 97, 226, 16));
        ExpectSkin(Popup.findChild<QLabel*>("LeftImage"),
                   QStringLiteral("popup/left-%1.png").arg(Level),
                   QRect(0, 54, LeftWidths[static_cast<std::size_t>(Level - 1)], 43));

        // The product name's letters, at rows 11-39 of the top band.
        const QRect Name(140, 22, 280, 58);
        EXPECT_TRUE(HasStepWithinAPixel(Argb(Top->grab().toImage()), Name));
        EXPECT_FALSE(HasStepWithinAPixel(
            LabelShot(BuiltIn(QStringLiteral("popup/top-%1.png").arg(Level)), {226, 54}), Name));
    }
}

TEST(HiDpiTest, ThePopupComesToRestAtTheWorkAreasCornerInTheWindowsPixels) {
    TPPfrm Popup;
    Popup.AlertTitle = "Security update for Windows XP";
    Popup.Level = 2;
    Popup.TimeoutSeconds = 0;
    Popup.ShowPopup();
    EXPECT_TRUE(RunUntil([&] { return Popup.x() == 1280 - 226; }));
    EXPECT_EQ(Popup.geometry(), QRect(1280 - 226, 800 - 113 - 10, 226, 113));
}

TEST(HiDpiTest, TodaysAlertsKeepsItsSizeAndShowsItsSkinRowImagesAndBackgroundAtTwiceTheSize) {
    TemporaryNotifierFolder Notifier;
    const std::array<QIcon, 4> Images = {SeverityImage(1), SeverityImage(2), SeverityImage(3),
                                         SeverityImage(4)};
    TAlertsForm Form(Images, {[] {}, [] {}});
    for (int Level = 0; Level < 4; ++Level)
        Form.AddRow("Security update", Level, "https://alerts.velantis.example/details?id=1");
    Form.ShowForm();
    EXPECT_EQ(Form.geometry(), QRect((1280 - 533) / 2, (800 - 378) / 2, 533, 378));
    const QPixmap Shot = Form.grab();
    EXPECT_EQ(Shot.devicePixelRatio(), 2.0);
    EXPECT_EQ(Shot.size(), QSize(1066, 756));

    const std::map<QString, QRect> Skins = {
        {QStringLiteral("alerts/top.png"), {0, 0, 533, 55}},
        {QStringLiteral("alerts/bottom.png"), {0, 340, 533, 38}},
        {QStringLiteral("alerts/right.png"), {518, 55, 15, 285}},
        {QStringLiteral("alerts/left.png"), {0, 55, 7, 285}}};
    const auto SkinAt = [&Form](const QRect& Place) -> QLabel* {
        for (QLabel* Label : Form.findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
            if (Label->geometry() == Place)
                return Label;
        return nullptr;
    };
    for (const auto& [Name, Place] : Skins)
        ExpectSkin(SkinAt(Place), Name, Place);
    // The product name in the header, and the captions of the painted buttons.
    const QRect Name(140, 22, 280, 58);
    const QRect Captions(36, 16, 980, 36);
    EXPECT_TRUE(
        HasStepWithinAPixel(Argb(SkinAt(Skins.at("alerts/top.png"))->grab().toImage()), Name));
    EXPECT_FALSE(HasStepWithinAPixel(LabelShot(BuiltIn("alerts/top.png"), {533, 55}), Name));
    EXPECT_TRUE(HasStepWithinAPixel(Argb(SkinAt(Skins.at("alerts/bottom.png"))->grab().toImage()),
                                    Captions));
    EXPECT_FALSE(HasStepWithinAPixel(LabelShot(BuiltIn("alerts/bottom.png"), {533, 38}), Captions));

    auto* List = Form.findChild<TMyListView*>();
    const QImage Rows = Argb(List->viewport()->grab().toImage());
    for (int Level = 1; Level <= 4; ++Level) {
        SCOPED_TRACE(Level);
        const QImage Image =
            Argb(QImage(QStringLiteral(":/zozuzizu/severity/%1@2x.png").arg(Level)));
        ASSERT_EQ(Image.size(), QSize(32, 32));
        EXPECT_TRUE(Contains(Rows.copy(0, 0, 80, Rows.height()), Image));
    }
    // Below the rows the background tile lies one device pixel for one.
    const QImage Tile = Argb(QImage(Notifier.Folder.filePath("Ruveziv/content@2x.gif")));
    ASSERT_EQ(Tile.size(), QSize(96, 96));
    EXPECT_TRUE(Contains(Rows.copy(0, 300, 400, 260), Tile.copy(0, 0, 48, 48)));
}

TEST(HiDpiTest, TheSettingsDialogKeepsItsSizeAndOffersItsPicturesAtTwiceTheSize) {
    TemporaryNotifierFolder Notifier;
    QApplication::setWindowIcon(ApplicationIcon());
    TSettingsForm Form([] {}, [] {}, [](std::string_view) {});
    EXPECT_EQ(Form.size(), QSize(545, 358));
    const QPixmap Shot = Form.grab();
    EXPECT_EQ(Shot.devicePixelRatio(), 2.0);
    EXPECT_EQ(Shot.size(), QSize(1090, 716));

    const QPixmap Icon = Form.windowIcon().pixmap(QSize(16, 16));
    EXPECT_EQ(Icon.devicePixelRatio(), 2.0);
    EXPECT_EQ(Argb(Icon.toImage()), Argb(QImage(QStringLiteral(":/zozuzizu/icon/app-16@2x.png"))));
    for (const auto& [Name, Picture] : {std::pair("OkButton", "button/save@2x.png"),
                                        std::pair("CancelButton", "button/cancel@2x.png")}) {
        SCOPED_TRACE(Name);
        auto* Button = Form.findChild<QPushButton*>(QLatin1String(Name));
        ASSERT_NE(Button, nullptr);
        const QImage Sharp = Argb(QImage(QStringLiteral(":/zozuzizu/") + QLatin1String(Picture)));
        ASSERT_EQ(Sharp.size(), QSize(32, 32));
        EXPECT_TRUE(Contains(Argb(Button->grab().toImage()), Sharp));
    }
    QApplication::setWindowIcon(QIcon());
}

// Wine's MS Sans Serif has bitmaps of a few sizes only, too small for this screen.
TEST(HiDpiTest, TheDialogsAreLetteredInAScalableFace) {
    LoadFonts();
    const QFontInfo Dialog(DialogFont());
    EXPECT_EQ(Dialog.family(), QStringLiteral("Tahoma"));
    EXPECT_TRUE(QFontDatabase::isScalable(Dialog.family(), Dialog.styleName()));
    EXPECT_EQ(DialogFont().pointSize(), 8);
}

TEST(HiDpiTest, TheTrayAndApplicationIconsAreTheirDrawingsAtTwiceTheSize) {
    const QIcon Application = ApplicationIcon();
    for (const int Size : {16, 32, 48, 128}) {
        SCOPED_TRACE(Size);
        EXPECT_TRUE(Application.availableSizes().contains(QSize(Size, Size)));
        EXPECT_TRUE(Application.availableSizes().contains(QSize(Size, Size) * 2));
        const QPixmap Picture = Application.pixmap(QSize(Size, Size));
        EXPECT_EQ(Picture.devicePixelRatio(), 2.0);
        EXPECT_EQ(Argb(Picture.toImage()),
                  Argb(QImage(QStringLiteral(":/zozuzizu/icon/app-%1@2x.png").arg(Size))));
    }
    for (int Index = 0; Index <= 4; ++Index) {
        SCOPED_TRACE(Index);
        const QPixmap Picture = TodayImage(Index).pixmap(QSize(16, 16));
        EXPECT_EQ(Picture.devicePixelRatio(), 2.0);
        EXPECT_EQ(Argb(Picture.toImage()),
                  Argb(QImage(QStringLiteral(":/zozuzizu/today/%1@2x.png").arg(Index))));
    }
}
