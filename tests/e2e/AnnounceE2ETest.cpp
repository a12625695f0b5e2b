// A check at start-up whose new alerts reach the dispatcher: in list mode every one is listed
// after its own sound, in popup mode the popups come one after another.
#include "ThreeAlertsTest.h"

#include <csignal>
#include <fstream>
#include <set>
#include <vector>

using namespace zz;
using namespace zz::e2e;

namespace {

class AnnounceE2E : public TThreeAlertsTest {};

} // namespace

TEST_F(AnnounceE2E, ListModeListsEveryNewAlertAfterItsSoundAndSavesThemAnnounced) {
    TNotifierFolder Folder(SettingsText(false, 10, true, ""));
    std::ofstream(Folder.Path() / "settings.ini") << SettingsText(false, 10, true, Folder.Tone());
    Start(Folder, true);
    WaitUntilRunning();
    // The three records are listed in one tick, each after its sound.
    EXPECT_TRUE(WaitFor([&] { return Folder.Plays() == 3; }, std::chrono::seconds(30)))
        << "sounds played: " << Folder.Plays();
    Notifier->Signal(SIGTERM);
    EXPECT_EQ(ExitCode(), 0);
    EXPECT_EQ(Folder.Plays(), 3);

    const std::vector<TAlertItem> Saved = Folder.ReadQueue();
    ASSERT_EQ(Saved.size(), 3u);
    const std::set<std::string> Expected = {"Update one", "Update two", "Virus three"};
    std::set<std::string> Titles;
    for (const TAlertItem& Item : Saved) {
        Titles.insert(std::string(TitleOf(Item)));
        EXPECT_EQ(Item.Shown, 1) << TitleOf(Item);
    }
    EXPECT_EQ(Titles, Expected);
    EXPECT_TRUE(NoSanitizerReport(Errors(Folder))) << Errors(Folder);
}

TEST_F(AnnounceE2E, PopupModeShowsThePopupsOneAfterAnother) {
    TNotifierFolder Folder(SettingsText(true, 1, false));
    Start(Folder, true);
    WaitUntilRunning();
    std::vector<std::string> Seen;
    bool Overlap = false;
    WaitFor(
        [&] {
            const std::vector<std::string> Shown = VisibleWindows(SharedSession(), 226, 113);
            Overlap |= Shown.size() > 1;
            for (const std::string& Title : Shown)
                if (Seen.empty() || Seen.back() != Title)
                    Seen.push_back(Title);
            return Seen.size() == 3 && Shown.empty();
        },
        std::chrono::seconds(40));
    EXPECT_EQ(Seen, (std::vector<std::string>{"Update one", "Update two", "Virus three"}));
    EXPECT_FALSE(Overlap);
    Notifier->Signal(SIGTERM);
    EXPECT_EQ(ExitCode(), 0);
    for (const TAlertItem& Item : Folder.ReadQueue())
        EXPECT_EQ(Item.Shown, 1) << TitleOf(Item);
    EXPECT_EQ(Folder.ReadQueue().size(), 3u);
}
