// A check at start-up whose new alerts reach the dispatcher: in list mode every one is listed
// after its own sound, in popup mode the popups come one after another.
#include "E2EFixture.h"

#include "FeedProcess.h"

#include <cmath>
#include <csignal>
#include <cstdint>
#include <fstream>
#include <set>
#include <vector>

using namespace zz;
using namespace zz::e2e;

namespace {

// A short 440 Hz tone as a 16-bit mono WAV file.
void WriteTone(const std::filesystem::path& Path) {
    constexpr std::uint32_t Rate = 8000;
    std::vector<std::int16_t> Samples(Rate / 20);
    for (std::size_t i = 0; i < Samples.size(); ++i)
        Samples[i] = static_cast<std::int16_t>(8000 * std::sin(2 * M_PI * 440 * i / Rate));
    const std::uint32_t DataSize = static_cast<std::uint32_t>(Samples.size() * 2);
    std::ofstream File(Path, std::ios::binary);
    auto Put = [&File](auto Value) {
        File.write(reinterpret_cast<const char*>(&Value), sizeof Value);
    };
    File.write("RIFF", 4);
    Put(std::uint32_t{36 + DataSize});
    File.write("WAVEfmt ", 8);
    Put(std::uint32_t{16});
    Put(std::uint16_t{1});
    Put(std::uint16_t{1});
    Put(Rate);
    Put(std::uint32_t{Rate * 2});
    Put(std::uint16_t{2});
    Put(std::uint16_t{16});
    File.write("data", 4);
    Put(DataSize);
    File.write(reinterpret_cast<const char*>(Samples.data()), DataSize);
}

class AnnounceE2E : public TNotifierTest {
protected:
    void SetUp() override {
        Feed.AddUpdate("Update one", 1, "9");
        Feed.AddUpdate("Update two", 3, "9");
        Feed.AddVirus("Virus three", 4);
        Feed.Serve();
    }

    TFeedProcess Feed;
};

} // namespace

TEST_F(AnnounceE2E, ListModeListsEveryNewAlertAfterItsSoundAndSavesThemAnnounced) {
    TNotifierFolder Folder(SettingsText(false, 10, true, ""));
    WriteTone(Folder.Path() / "tone.wav");
    std::ofstream(Folder.Path() / "settings.ini")
        << SettingsText(false, 10, true, (Folder.Path() / "tone.wav").string());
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
