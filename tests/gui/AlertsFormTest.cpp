// "Today's Alerts": its list, its five zones and where it shows, on the offscreen platform.
#include "ui/AlertsForm.h"
#include "alerts/AlertsQueue.h"
#include "alerts/CheckForAlerts.h"
#include "alerts/QueueFile.h"
#include "platform/ThreadStart.h"
#include "settings/Paths.h"
#include "settings/SettingsRecords.h"
#include "ui/AlertsList.h"

#include "UrlRecorder.h"

#include <QDir>
#include <QIcon>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <array>
#include <vector>

using namespace zz;

namespace {

// Each test gets a fresh temporary folder as the paths root, with a Temp subfolder. The global
// AlertsQueue is emptied before and after each test so items never carry over.
class AlertsFormTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Folder.isValid());
        InitPathsAt(Folder.path().toStdString());
        QDir(Folder.path()).mkpath("Temp");
        AlertsQueue.SetLength(0);
    }
    void TearDown() override { AlertsQueue.SetLength(0); }

    // The window is created on first use, so a test can first write files or set globals that the
    // window reads. The two actions only count the Stop and Settings commands.
    TAlertsForm& Form() {
        if (!Window)
            Window = std::make_unique<TAlertsForm>(
                Images, TAlertsFormActions{[this] { ++Stops; }, [this] { ++SettingsShown; }});
        return *Window;
    }
    // The window makes its contents when first polished, as before its first showing.
    TMyListView& List() {
        Form().ensurePolished();
        // Goes through Form(), so even a first List() call creates the window.
        return *Form().findChild<TMyListView*>();
    }

    // Clicks whatever lies at Position of the window, as the pointer would.
    void ClickAt(QPoint Position) {
        // childAt returns the deepest widget at Position. The click point is then mapped into that
        // widget's own coordinates.
        QWidget* Target = Form().childAt(Position);
        ASSERT_NE(Target, nullptr);
        QTest::mouseClick(Target, Qt::LeftButton, {}, Target->mapFrom(&Form(), Position));
    }
    void ClickRow(int Row) {
        const QRect Place = List().visualItemRect(List().topLevelItem(Row));
        // Offset by (30, 5) from the row's top-left corner so the click lands inside the row's
        // area.
        QTest::mouseClick(List().viewport(), Qt::LeftButton, {}, Place.topLeft() + QPoint(30, 5));
    }

    QTemporaryDir Folder;
    std::array<QIcon, 4> Images;
    std::unique_ptr<TAlertsForm> Window;
    // Addresses the window opens are read back from its Opened list.
    TUrlRecorder Browser;
    int Stops = 0;
    int SettingsShown = 0;
};

} // namespace

TEST_F(AlertsFormTest, TheListFillsTheFrameWithOneColumnAndNoHeader) {
    // The sizes agree with the frame pictures in ArtworkTest: 7 + 511 + 15 = 533 across and 55 +
    // 285 + 38 = 378 down.
    EXPECT_EQ(Form().size(), QSize(533, 378));
    EXPECT_EQ(Form().windowTitle(), "Today's Alerts");
    EXPECT_EQ(List().geometry(), QRect(7, 55, 511, 285));
    EXPECT_TRUE(List().isHeaderHidden());
    EXPECT_EQ(List().columnCount(), 1);
    EXPECT_EQ(List().columnWidth(0), 490);
    Form().AddRow("First", 0, "https://alerts.velantis.example/update_details.asp?id=1");
    Form().AddRow("Second", 3, "https://alerts.velantis.example/virus_details.asp?id=2");
    ASSERT_EQ(List().topLevelItemCount(), 2);
    EXPECT_EQ(List().topLevelItem(0)->text(0), "First");
    EXPECT_EQ(List().topLevelItem(1)->text(0), "Second");
}

TEST_F(AlertsFormTest, RowsAddedWhileTheWindowWasNeverShownAppearInOrderWhenItIs) {
    Form().AddRow("First", 0, "https://alerts.velantis.example/update_details.asp?id=1");
    Form().AddRow("Second", 3, "https://alerts.velantis.example/virus_details.asp?id=2");
    // A window that waits hidden has made neither its list nor its pictures, also once the
    // event loop has run.
    QCoreApplication::processEvents();
    // No child widget exists yet, so the two rows are held until the window is shown.
    EXPECT_EQ(Form().findChild<QWidget*>(), nullptr);
    Form().ShowForm();
    // A row added after showing goes after the two held ones.
    Form().AddRow("Third", 1, "https://alerts.velantis.example/update_details.asp?id=3");
    ASSERT_EQ(List().topLevelItemCount(), 3);
    const char* Captions[] = {"First", "Second", "Third"};
    for (int Row = 0; Row < 3; ++Row)
        EXPECT_EQ(List().topLevelItem(Row)->text(0), Captions[Row]);
    // A held row keeps its own address: the second row opens its second URL.
    ClickRow(1);
    EXPECT_EQ(Browser.Opened,
              QStringList{"https://alerts.velantis.example/virus_details.asp?id=2"});
}

TEST_F(AlertsFormTest, EachZoneRunsItsAction) {
    // Checks that reach the thread starter are held, never run: no database is asked.
    int Starts = 0;
    // Each thread start is counted and answered with a result string. The previous starter is
    // restored at the end, together with AlertOptions and AnalyzeThread.
    TThreadStarter Previous = SetThreadStarter([&](TThreadBody) {
        ++Starts;
        return std::string("held");
    });
    AlertOptions = OptionBit(aoWormsFixes);
    AlertsQueue.Append(TAlertItem{});
    Form().ShowForm();

    // y = 357 lies in the bottom band, which covers rows 340 to 377 of the 378-pixel window.
    ClickAt({40, 357}); // STOP
    EXPECT_EQ(Stops, 1);
    TAlertsQueue Saved;
    // After Stop, the queue file can be read back.
    EXPECT_TRUE(ReadQueueFile(GetQueueFileName(), Saved));
    EXPECT_TRUE(Form().isVisible()) << "the Stop command does not hide the window";

    ClickAt({110, 357}); // CHECK
    EXPECT_EQ(Starts, 1);
    ClickAt({190, 357}); // SETTINGS
    EXPECT_EQ(SettingsShown, 1);
    ClickAt({300, 357}); // CHECK ARCHIVE
    EXPECT_EQ(Browser.Opened, QStringList{"https://alerts.velantis.example/updates_list.asp"});
    EXPECT_TRUE(Form().isVisible());
    // x = 525 lies right of the list's edge at 7 + 511 = 518, on the right frame band.
    ClickAt({525, 200}); // the frame beside the list: no zone
    EXPECT_TRUE(Form().isVisible());
    ClickAt({495, 357}); // HIDE
    EXPECT_FALSE(Form().isVisible());

    SetThreadStarter(std::move(Previous));
    AlertOptions = 0;
    AnalyzeThread = nullptr;
}

TEST_F(AlertsFormTest, ARowClickHidesTheWindowAndOpensTheRowsAddressEveryTime) {
    Form().AddRow("First", 0, "https://alerts.velantis.example/update_details.asp?id=1");
    Form().AddRow("Second", 2, "https://alerts.velantis.example/virus_details.asp?id=2");
    Form().ShowForm();
    ClickRow(1);
    EXPECT_FALSE(Form().isVisible());
    Form().ShowForm();
    // The second show and click open the same address again, so it is recorded twice.
    ClickRow(1);
    EXPECT_EQ(Browser.Opened,
              QStringList({"https://alerts.velantis.example/virus_details.asp?id=2",
                           "https://alerts.velantis.example/virus_details.asp?id=2"}));
    Form().ShowForm();
    // Empty space below the rows leaves no row selected: nothing happens.
    QTest::mouseClick(List().viewport(), Qt::LeftButton, {}, QPoint(100, 250));
    EXPECT_TRUE(Form().isVisible());
    EXPECT_EQ(Browser.Opened.size(), 2);
}

TEST_F(AlertsFormTest, TheFirstShowCentresTheWindowAndLaterShowsKeepItsPlace) {
    Form().ShowForm();
    // Centred on the 1280 by 800 offscreen screen: (373, 211), since integer division drops the
    // half pixel of 747 / 2.
    EXPECT_EQ(Form().pos(), QPoint((1280 - 533) / 2, (800 - 378) / 2));
    Form().move(100, 120);
    // After hiding and showing again, the moved position is kept rather than re-centred.
    Form().HideLabelClick();
    Form().ShowForm();
    EXPECT_EQ(Form().pos(), QPoint(100, 120));
}

TEST_F(AlertsFormTest, TheBackgroundPictureIsTiledBehindTheRows) {
    QDir(Folder.path()).mkpath("Ruveziv");
    // An 8-by-8 green tile with one red pixel at its origin. Where the tile repeats, the next red
    // pixel falls at (8, 8).
    QImage Tile(8, 8, QImage::Format_RGB32);
    Tile.fill(QColor(10, 200, 30));
    Tile.setPixelColor(0, 0, QColor(200, 10, 30));
    // The picture is found by its content, whatever its name's ending says.
    ASSERT_TRUE(Tile.save(Folder.filePath("Ruveziv/content.gif"), "PNG"));
    Form().ShowForm();
    const QImage Shot = List().viewport()->grab().toImage();
    EXPECT_EQ(Shot.pixelColor(3, 3), QColor(10, 200, 30));
    EXPECT_EQ(Shot.pixelColor(8, 8), QColor(200, 10, 30)) << "the picture repeats every 8 pixels";
}

TEST_F(AlertsFormTest, WithoutItsPictureTheListKeepsThePlainBackground) {
    Form().ShowForm();
    const QImage Shot = List().viewport()->grab().toImage();
    // With no picture file in the folder, the viewport shows the palette's Base colour.
    EXPECT_EQ(Shot.pixelColor(3, 3), List().palette().color(QPalette::Base));
}
