/*
 * Tests the alert dispatcher. HandleThreadCompletion ends a check: WParam 100 marks a manual
 * check, and a nonzero LParam means new rows and enables CheckTimer. Each tick, CheckTimerTimer,
 * announces records of AlertsQueue not yet Shown. In popup mode it shows one popup and disables
 * the timer until HandleUpdates, the closed popup, enables it again; in list mode it lists every
 * new record in one tick. Every window, sound and save call is recorded as a line in
 * TRecordingAnnouncer, and TodayLevel keeps a running level that picks the tray image.
 */
#include "ui/Dispatcher.h"
#include "alerts/AlertsQueue.h"
#include "alerts/CheckForAlerts.h"
#include "settings/SettingsRecords.h"
#include "ui/NotificationPorts.h"

#include "AlertRecords.h"
#include "NotificationFakes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using namespace zz;

namespace {

using TLines = std::vector<std::string>;

// Popup mode with sounds on, an empty queue and a fresh TodayLevel; the windows, the sound and
// CheckTimer are recorded.
class DispatcherTest : public testing::Test {
protected:
    void SetUp() override {
        // The same recorder serves as both the window announcer and the sound player, so sound
        // lines and window lines share one ordered record.
        SetNotificationPorts(
            {.Announcer = &Announcer, .CheckTimer = &CheckTimer, .SoundPlayer = &Announcer});
        AlertsQueue.SetLength(0);
        TodayLevel = 0;
        // Popup mode with a seven-second timeout; TimeoutSeconds at 963 comes from this 7.
        AlertMethod = {true, 7};
        Sounds = {true, "alert.wav"};
    }

    void TearDown() override {
        SetNotificationPorts({});
        AlertsQueue.SetLength(0);
        TodayLevel = 0;
        AlertMethod = {};
        Sounds = {};
        // Some tests set AnalyzeThread themselves, so it is cleared here too.
        AnalyzeThread = nullptr;
    }

    void Add(const char* Title, std::uint8_t Alert, std::uint8_t Shown = 0) {
        // IDs are 100 plus the current length, so they run 100, 101 and so on. Shown 0 marks a
        // record as new.
        AlertsQueue.Append(MakeAlertItem(Title, Alert, 100 + AlertsQueue.Length(), 0, Shown));
    }

    // The tick of CheckTimer, which only comes while it is enabled.
    void Tick() {
        // A fatal assertion ends only this helper, not the test, so the failure is recorded and
        // the test goes on.
        ASSERT_TRUE(CheckTimer.Enabled()) << "no tick comes while CheckTimer is disabled";
        CheckTimerTimer();
    }

    // The lines recorded since the previous call.
    TLines Taken() {
        // Seen is the count of lines already returned, so each call yields only the newer ones.
        TLines Result(Announcer.Lines.begin() + static_cast<std::ptrdiff_t>(Seen),
                      Announcer.Lines.end());
        Seen = Announcer.Lines.size();
        return Result;
    }

    TRecordingAnnouncer Announcer;
    TFakeTimer CheckTimer;

private:
    std::size_t Seen = 0;
};

TLines Announced(const std::string& Title, int TrayImage) {
    // One popup announcement, in its order: sound, list row, tray image, popup.
    return {"sound alert.wav", "row " + Title, "tray " + std::to_string(TrayImage),
            "popup " + Title};
}

TLines Listed(const std::vector<std::string>& Titles) {
    // In list mode each record gets its sound and then its row, with no tray image or popup.
    TLines Lines;
    for (const std::string& Title : Titles) {
        Lines.push_back("sound alert.wav");
        Lines.push_back("row " + Title);
    }
    return Lines;
}

} // namespace

TEST_F(DispatcherTest, PopupModeShowsOnePopupPerClosedPopupInIndexOrder) {
    Add("A", 1);
    Add("B", 2);
    Add("C", 3);

    // Completion only enables the timer; nothing is announced before the tick.
    HandleThreadCompletion(0, 1);
    EXPECT_TRUE(Taken().empty()) << "nothing before the first tick";

    // Levels 1, 2, 3 give TodayLevel 0, 1, 2: tray images 4, 0, 1.
    const struct {
        const char* Title;
        int TrayImage;
    } Steps[] = {{"A", 4}, {"B", 0}, {"C", 1}};
    for (const auto& Step : Steps) {
        SCOPED_TRACE(Step.Title);
        Tick();
        EXPECT_EQ(Taken(), Announced(Step.Title, Step.TrayImage));
        EXPECT_FALSE(CheckTimer.Enabled()) << "the next popup waits for this one to close";
        // Stands for the popup closing: it enables the timer for the next tick.
        HandleUpdates();
    }
    // With everything shown, the tick announces nothing and disables the timer.
    Tick();
    EXPECT_TRUE(Taken().empty());
    EXPECT_FALSE(CheckTimer.Enabled());

    for (const TAlertItem& Item : AlertsQueue)
        EXPECT_EQ(Item.Shown, 1);
    ASSERT_EQ(Announcer.Popups.size(), 3u);
    const TPopupData& Second = Announcer.Popups[1];
    EXPECT_EQ(Second.AlertTitle, "B");
    EXPECT_EQ(Second.DetailURL, DetailURLOf(AlertsQueue[1]));
    EXPECT_EQ(Second.BackColor, 0x005BFBFBu);
    EXPECT_EQ(Second.TimeoutSeconds, 7);
    EXPECT_EQ(Second.Level, 2);
    // Alert 2 gives image index 1 in the list row.
    EXPECT_EQ(Announcer.Rows[1], (TListRow{"B", 1, DetailURLOf(AlertsQueue[1])}));
}

TEST_F(DispatcherTest, ListModeListsEveryNewRecordAtTheFirstTickEachAfterItsSound) {
    AlertMethod.AlertUser = false;
    // "Old" is already Shown and is skipped, so only A, B and C are listed.
    Add("Old", 4, 1);
    Add("A", 4);
    Add("B", 1);
    Add("C", 3);

    HandleThreadCompletion(0, 1);
    Tick();

    EXPECT_EQ(Taken(), Listed({"A", "B", "C"})) << "no popup, no tray image";
    EXPECT_FALSE(CheckTimer.Enabled());
    // TodayLevel stays 0 because only popups change it.
    EXPECT_EQ(TodayLevel, 0u);
    for (const TAlertItem& Item : AlertsQueue)
        EXPECT_EQ(Item.Shown, 1);
    // Row 1 is B, which sits at queue index 2 after Old; its alert 1 gives image index 0.
    EXPECT_EQ(Announcer.Rows[1], (TListRow{"B", 0, DetailURLOf(AlertsQueue[2])}));

    CheckTimer.Enable();
    Tick();
    EXPECT_TRUE(Taken().empty()) << "everything is listed";
}

// The expected values follow TodayLevel = (TodayLevel + Alert) / 2 rounded down, starting at 0.
// For 4, 4, 4 that gives 2, then 3, then (3 + 4) / 2 = 3. The tray image is then TodayLevel − 1,
// with 0 giving 4.
TEST_F(DispatcherTest, TodayLevelIsTheRunningAverageOfThePopupLevels) {
    const struct {
        std::vector<std::uint8_t> Levels;
        std::vector<std::uint32_t> TodayLevels;
        std::vector<int> TrayImages;
    } Cases[] = {
        {{4, 4, 4}, {2, 3, 3}, {1, 2, 2}},
        {{3, 3, 3}, {1, 2, 2}, {0, 1, 1}},
        {{1, 1}, {0, 0}, {4, 4}},
        {{2, 4, 1}, {1, 2, 1}, {0, 1, 0}},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(testing::PrintToString(Case.Levels));
        // The globals are reset by hand between cases run inside one test.
        TearDown();
        SetUp();
        for (std::uint8_t Level : Case.Levels)
            Add("T", Level);
        std::vector<std::uint32_t> TodayLevels;
        std::vector<int> TrayImages;
        for (std::size_t i = 0; i < Case.Levels.size(); ++i) {
            // Enables the timer for the tick, as a closed popup would.
            HandleUpdates();
            Tick();
            TodayLevels.push_back(TodayLevel);
            // The third line of an announcement is "tray N"; substr(5) skips "tray ".
            TrayImages.push_back(std::stoi(Taken().at(2).substr(5)));
        }
        EXPECT_EQ(TodayLevels, Case.TodayLevels);
        EXPECT_EQ(TrayImages, Case.TrayImages);
    }
}

TEST_F(DispatcherTest, TrayImageForEveryTodayLevel) {
    const struct {
        std::uint32_t Level;
        int Image;
    } Cases[] = {{0, 4}, {1, 0}, {2, 1}, {3, 2}, {4, 3}, {5, -1}, {0xFFFFFFFF, -1}};
    for (const auto& Case : Cases) {
        TodayLevel = Case.Level;
        UpdateTrayIcon();
        EXPECT_EQ(Taken(), TLines{"tray " + std::to_string(Case.Image)}) << Case.Level;
    }
}

TEST_F(DispatcherTest, ACheckEndingWhileAPopupShowsOpensTheNextPopupBesideIt) {
    Add("A", 2);
    HandleThreadCompletion(0, 1);
    Tick();
    EXPECT_EQ(Taken(), Announced("A", 0));

    Add("B", 2); // merged by the next check while A still shows
    // The second completion enables the timer while A is still open, so B's popup opens without
    // waiting for A to close.
    HandleThreadCompletion(0, 1);
    Tick();
    EXPECT_EQ(Taken(), Announced("B", 0));

    // Each popup posts its own WM_POPUPCLOSED; nothing is left to announce.
    for (int Closed = 0; Closed < 2; ++Closed) {
        // Each close enables one tick, which finds nothing new and disables the timer again.
        HandleUpdates();
        Tick();
        EXPECT_TRUE(Taken().empty());
        EXPECT_FALSE(CheckTimer.Enabled());
    }
}

TEST_F(DispatcherTest, SwitchingToListModeBetweenPopupsListsTheRestAtTheNextTick) {
    Add("A", 3);
    Add("B", 3);
    Add("C", 3);
    HandleThreadCompletion(0, 1);
    Tick();
    EXPECT_EQ(Taken(), Announced("A", 0));

    AlertMethod.AlertUser = false;
    HandleUpdates();
    Tick();
    EXPECT_EQ(Taken(), Listed({"B", "C"}));
    // TodayLevel is 1 from popup A alone, (0 + 3) / 2 = 1; the listed records leave it unchanged.
    EXPECT_EQ(TodayLevel, 1u);
}

// Record A is new but the last record, B, is Shown. Popup mode checks only the last record and
// announces nothing, while list mode scans them all and finds A.
TEST_F(DispatcherTest, PopupModeLooksOnlyAtTheLastRecord) {
    const struct {
        bool PopupMode;
        TLines Expected;
    } Cases[] = {
        {true, {}},
        {false, Listed({"A"})},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.PopupMode ? "popup mode" : "list mode");
        TearDown();
        SetUp();
        AlertMethod.AlertUser = Case.PopupMode;
        Add("A", 1);
        Add("B", 1, 1);
        CheckTimer.Enable();
        Tick();
        EXPECT_EQ(Taken(), Case.Expected);
        EXPECT_FALSE(CheckTimer.Enabled());
    }
}

TEST_F(DispatcherTest, CheckCompletionClearsTheWorkerAndTellsAManualCheckItsOutcome) {
    // A balloon line holds its fields separated by '|'. Only a manual check (WParam 100) gets a
    // balloon, and only new rows (LParam 1) enable the timer.
    const std::string Found = "balloon Manual check complete|New updates available\rClick to see "
                              "updates or virus information|2|10";
    const std::string NothingFound =
        "balloon Manual check complete|No new updates are available|1|10";
    const struct {
        std::intptr_t WParam;
        std::intptr_t LParam;
        TLines Balloons;
        bool TimerEnabled;
    } Cases[] = {
        {100, 1, {Found}, true},
        {100, 0, {NothingFound}, false},
        {0, 1, {}, true},
        {0, 0, {}, false},
    };
    TAlertItem Placeholder{};
    for (const auto& Case : Cases) {
        SCOPED_TRACE(testing::Message() << Case.WParam << ", " << Case.LParam);
        // Each case starts with the timer off, so Enabled() shows only what this call did.
        CheckTimer.On = false;
        AnalyzeThread = reinterpret_cast<TAnalyzeAlertsThread*>(&Placeholder);
        HandleThreadCompletion(Case.WParam, Case.LParam);
        EXPECT_EQ(AnalyzeThread, nullptr);
        EXPECT_EQ(Taken(), Case.Balloons);
        EXPECT_EQ(CheckTimer.Enabled(), Case.TimerEnabled);
    }
}

// Level is the raw alert byte, while the image index is the byte minus one kept within 0 to 3, so
// 0 gives 0 and 9 gives 3. Bytes outside 1 to 4 give a BackColor of 0.
TEST_F(DispatcherTest, PopupColourAndLevelFollowTheAlertByte) {
    const struct {
        std::uint8_t Alert;
        std::uint32_t BackColor;
        int ImageIndex;
    } Cases[] = {
        {1, 0x00FBEBDD, 0}, {2, 0x005BFBFB, 1}, {3, 0x00D8E3FB, 2},
        {4, 0x00E2E2FB, 3}, {0, 0, 0},          {9, 0, 3},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(int(Case.Alert));
        // Each added record becomes the new last record, so HandleUpdates and one tick announce
        // it.
        Add("X", Case.Alert);
        HandleUpdates();
        Tick();
        ASSERT_FALSE(Announcer.Popups.empty());
        EXPECT_EQ(Announcer.Popups.back().BackColor, Case.BackColor);
        EXPECT_EQ(Announcer.Popups.back().Level, Case.Alert);
        EXPECT_EQ(Announcer.Rows.back().ImageIndex, Case.ImageIndex);
        EXPECT_EQ(Taken().size(), 4u) << "sound, row, tray and popup";
    }
}

TEST_F(DispatcherTest, SoundsOffOrFailingLeaveTheAnnouncementWhole) {
    Add("A", 1);
    Add("B", 1);
    Sounds.PlaySound = false;
    HandleUpdates();
    Tick();
    // With sounds off the sound line is missing, but the row, tray and popup still come.
    EXPECT_EQ(Taken(), (TLines{"row A", "tray 4", "popup A"}));

    Sounds = {true, "missing.wav"};
    Announcer.SoundFails = true;
    HandleUpdates();
    Tick();
    // The failing sound is still attempted and recorded, and the announcement goes on after it.
    EXPECT_EQ(Taken(), (TLines{"sound missing.wav", "row B", "tray 4", "popup B"}));
}

TEST_F(DispatcherTest, TheQueueGrowingDuringAnAnnouncementDoesNotChangeIt) {
    Add("A", 3);
    // Every window call merges a batch of records, as a worker's MergeResults would if the
    // window ran the event loop: the queue moves to new storage each time.
    Announcer.DuringCall = [] {
        // The merged records are already Shown, so they add no lines of their own.
        for (int i = 0; i < 64; ++i)
            AlertsQueue.Append(MakeAlertItem("Merged", 1, 9000, 1, 1));
    };
    // The address is taken before any growth, while A is the only record.
    const std::string URL = DetailURLOf(AlertsQueue[0]);
    HandleUpdates();
    Tick();

    // The popup must carry A's title, URL, level and colour, taken before the window calls moved
    // the queue to new storage.
    EXPECT_EQ(Taken(), Announced("A", 0));
    ASSERT_EQ(Announcer.Popups.size(), 1u);
    EXPECT_EQ(Announcer.Popups[0].AlertTitle, "A");
    EXPECT_EQ(Announcer.Popups[0].DetailURL, URL);
    EXPECT_EQ(Announcer.Popups[0].Level, 3);
    EXPECT_EQ(Announcer.Popups[0].BackColor, 0x00D8E3FBu);
    // The Shown mark reaches A at index 0 even though the queue's storage moved during the
    // announcement.
    EXPECT_EQ(AlertsQueue[0].Shown, 1);
}

// Today's queue is saved as soon as the rows of a check are merged and after each announcement
// (in list mode after each sound, or once for a silent batch), so that no end of the process
// brings an alert back. SavedAt holds the number of recorded lines at each save.
TEST_F(DispatcherTest, TheQueueIsSavedOnceMergedAndAfterEachAnnouncement) {
    const struct {
        bool PopupMode;
        bool PlaySound;
        std::vector<std::size_t> SavedAt;
    } Cases[] = {
        // merged; after the first popup's sound (the second waits for its close)
        {true, true, {0, 1}},
        // merged; after each sound and row
        {false, true, {0, 2, 4}},
        // merged; once after the silent batch
        {false, false, {0, 2}},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(std::to_string(Case.PopupMode) + std::to_string(Case.PlaySound));
        // The queue and the recorder are cleared per case in place of the full fixture reset.
        AlertsQueue.SetLength(0);
        Announcer.Lines.clear();
        Announcer.SavedAt.clear();
        AlertMethod.AlertUser = Case.PopupMode;
        Sounds.PlaySound = Case.PlaySound;
        Add("A", 2);
        Add("B", 3);
        // The save at 0 happens here, when the merge is reported, before any announcement line.
        HandleThreadCompletion(0, 1);
        Tick();
        EXPECT_EQ(Announcer.SavedAt, Case.SavedAt);
    }
}

TEST_F(DispatcherTest, ACheckWithoutNewRowsSavesNothing) {
    // LParam 0 means no new rows, so nothing is merged and nothing is saved.
    HandleThreadCompletion(100, 0);
    EXPECT_TRUE(Announcer.SavedAt.empty());
}
