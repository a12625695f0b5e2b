// Ends that skip the exit path: a kill, and the display going away. What was announced stays
// announced, so that the next start brings none of it again.
#include "ThreeAlertsTest.h"

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>

using namespace zz;
using namespace zz::e2e;

namespace {

class SessionEndE2E : public TThreeAlertsTest {
protected:
    // Announced records in the saved queue.
    static int Announced(const TNotifierFolder& Folder) {
        int Count = 0;
        for (const TAlertItem& Item : Folder.ReadQueue())
            Count += Item.Shown == 1;
        return Count;
    }
};

} // namespace

TEST_F(SessionEndE2E, AKillAfterTheAnnouncementsLosesNoneAndTheRestartAnnouncesNothingAgain) {
    TNotifierFolder Folder(SettingsText(false, 10, true, ""));
    std::ofstream(Folder.Path() / "settings.ini") << SettingsText(false, 10, true, Folder.Tone());
    Start(Folder, true);
    WaitUntilRunning();
    ASSERT_TRUE(WaitFor([&] { return Folder.Plays() == 3 && Announced(Folder) == 3; },
                        std::chrono::seconds(30)))
        << "sounds played: " << Folder.Plays() << ", announced: " << Announced(Folder);
    Notifier->Signal(SIGKILL);
    EXPECT_EQ(ExitCode(), -1);

    // One alert is new since: the restart announces it alone, after the three known ones
    // would have come again if they were.
    Feed.AddUpdate("Update four", 2, "9");
    Start(Folder, true);
    WaitUntilRunning();
    ASSERT_TRUE(WaitFor([&] { return Announced(Folder) == 4; }, std::chrono::seconds(30)));
    Notifier->Signal(SIGTERM);
    EXPECT_EQ(ExitCode(), 0);
    EXPECT_EQ(Folder.Plays(), 4) << "an alert was announced again";
}

TEST_F(SessionEndE2E, TheDisplayGoingAwaySavesTheQueueLogsItAndEndsWithAFailure) {
    TXSession Display;
    TNotifierFolder Folder(SettingsText(false, 10, true, ""));
    std::ofstream(Folder.Path() / "settings.ini") << SettingsText(false, 10, true, Folder.Tone());
    Start(Folder, true, {{"DISPLAY", Display.Display()}}, false);
    WaitUntilRunning();
    ASSERT_TRUE(WaitFor([&] { return Folder.Plays() == 3; }, std::chrono::seconds(30)));
    Display.KillServer();
    const int Code = ExitCode();
    EXPECT_NE(Code, 0);
    EXPECT_NE(Code, -1) << "ended by a signal, or still running";
    EXPECT_EQ(Announced(Folder), 3);
    bool Logged = false;
    for (const std::string& Entry : LogEntries(Folder.Log))
        Logged |= Entry.find("connection to the display was lost") != std::string::npos;
    EXPECT_TRUE(Logged);
}

// A stop while a long list of alerts is announced, each with a sound of 5 seconds, is answered
// at once: the sound playing is cut short and no other one plays.
TEST_F(SessionEndE2E, AStopDuringTheSoundsOfAListCutsTheSoundShortAndEnds) {
    for (int Index = 4; Index <= 10; ++Index)
        Feed.AddUpdate("Update " + std::to_string(Index), 2, "9");
    TNotifierFolder Folder(SettingsText(false, 10, true, ""));
    const std::string Sound = Folder.Tone(5000, 44100);
    std::ofstream(Folder.Path() / "settings.ini") << SettingsText(false, 10, true, Sound);
    // A sink that takes the sound at the pace it plays (88,200 bytes a second), and notes its
    // start and how many bytes it took.
    const std::filesystem::path Sink = Folder.Path() / "sink.sh";
    std::ofstream(Sink) << "echo start >> " << (Folder.Path() / "starts.txt").string() << "\n"
                        << "Total=0\n"
                        << "while Read=$(head -c 8820 | wc -c) && [ \"$Read\" -gt 0 ]; do\n"
                        << "    Total=$((Total + Read)); sleep 0.1\n"
                        << "done\n"
                        << "echo $Total >> " << (Folder.Path() / "taken.txt").string() << "\n";
    std::ofstream(Folder.Path() / "asound.conf")
        << "pcm.zz_capture { type file slave.pcm \"null\" format \"wav\" file \"|sh "
        << Sink.string() << "\" }\n";
    const auto Lines = [&Folder](const char* Name) {
        std::ifstream File(Folder.Path() / Name);
        std::vector<std::string> Read;
        for (std::string Line; std::getline(File, Line);)
            Read.push_back(Line);
        return Read;
    };

    Start(Folder, true);
    WaitUntilRunning();
    ASSERT_TRUE(WaitFor([&] { return !Lines("starts.txt").empty(); }, std::chrono::seconds(30)))
        << "no sound started";
    Notifier->Signal(SIGTERM);
    EXPECT_EQ(ExitCode(), 0);
    EXPECT_TRUE(WaitFor([&] { return !Lines("taken.txt").empty(); }, std::chrono::seconds(10)));
    EXPECT_EQ(Lines("starts.txt").size(), 1u) << "a sound played after the stop";
    const std::vector<std::string> Taken = Lines("taken.txt");
    ASSERT_EQ(Taken.size(), 1u);
    EXPECT_LT(std::stoi(Taken[0]), 5 * 88200) << "the sound was played to its end";
}
