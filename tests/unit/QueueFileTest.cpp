/*
 * Checks how the alert queue is kept on disk between runs. SaveQueue writes AlertsQueue's records
 * byte for byte into the day's file in the Temp folder, named year-month-day.tmp without leading
 * zeros. LoadQueue reads the given day's file back into AlertsQueue, hands each record to a
 * callback and empties the folder. Both remove the other plain files and links in Temp but keep
 * folders, link targets and hidden entries; ClearTempFolder and SaveQueue also remove hidden
 * leftovers of a crashed save. The fixture gives each test its own root, points the paths at it
 * with InitPathsAt and clears the global AlertsQueue before and after.
 */
#include "alerts/QueueFile.h"
#include "alerts/AlertsQueue.h"
#include "platform/LocalDate.h"
#include "settings/Paths.h"

#include "AlertRecords.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

using namespace zz;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

constexpr std::chrono::year_month_day March7 = 2005y / 3 / 7;
constexpr std::chrono::year_month_day March8 = 2005y / 3 / 8;

// A record as another writer might leave it: no zero byte anywhere, reserved bytes set.
TAlertItem ForeignItem(unsigned char Seed) {
    // Default-constructed; every byte is overwritten below.
    TAlertItem Item;
    auto* Bytes = reinterpret_cast<unsigned char*>(&Item);
    // 1 + (Seed + i * 7) % 255 always lies in 1..255, so no byte is zero; Seed 0 gives 1, 8 and 15
    // for the first three bytes.
    for (std::size_t i = 0; i < sizeof Item; ++i)
        Bytes[i] = static_cast<unsigned char>(1 + (Seed + i * 7) % 255);
    return Item;
}

std::string BytesOf(const TAlertItem& Item) {
    // The raw object bytes, so records compare byte for byte, reserved bytes included.
    return {reinterpret_cast<const char*>(&Item), sizeof Item};
}

std::string ReadFile(const fs::path& Path) {
    std::ifstream In(Path, std::ios::binary);
    return {std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>()};
}

void WriteFile(const fs::path& Path, const std::string& Bytes) {
    // A temporary ofstream, so the file is closed at the end of the statement, before the code
    // under test reads it.
    std::ofstream(Path, std::ios::binary) << Bytes;
}

// A notifier folder of its own with an empty Temp folder; AlertsQueue starts empty.
class QueueFile : public testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the six X characters in place and creates the folder, returning null on
        // failure.
        std::string Pattern = (fs::temp_directory_path() / "zz-queuefile-XXXXXX").string();
        ASSERT_NE(::mkdtemp(Pattern.data()), nullptr);
        Root = Pattern;
        Temp = Root / "Temp";
        fs::create_directory(Temp);
        // Points the code's paths at this root, so the day file lives in Root/Temp.
        InitPathsAt(Root.string());
        // AlertsQueue is global state shared by all tests.
        AlertsQueue.SetLength(0);
    }

    void TearDown() override {
        AlertsQueue.SetLength(0);
        // Removes the root and whatever a test left in it, so no test sees another test's files.
        fs::remove_all(Root);
    }

    // Names in Temp, hidden ones included, sorted.
    std::vector<std::string> TempEntries() const {
        std::vector<std::string> Names;
        // directory_iterator lists hidden names too and does not descend into subfolders.
        for (const fs::directory_entry& Entry : fs::directory_iterator(Temp))
            Names.push_back(Entry.path().filename().string());
        std::sort(Names.begin(), Names.end());
        return Names;
    }

    // Runs LoadQueue for Day and returns the records it listed.
    std::vector<TAlertItem> Load(std::chrono::year_month_day Day) {
        std::vector<TAlertItem> Listed;
        LoadQueue([&](const TAlertItem& Item) { Listed.push_back(Item); }, Day);
        return Listed;
    }

    // Clears the queue afterwards, so a following Load starts from an empty queue.
    void Save(std::initializer_list<TAlertItem> Items, std::chrono::year_month_day Day) {
        for (const TAlertItem& Item : Items)
            AlertsQueue.Append(Item);
        SaveQueue(Day);
        AlertsQueue.SetLength(0);
    }

    fs::path Root;
    fs::path Temp;
};

using Names = std::vector<std::string>;

struct HiddenCase {
    const char* Name;
    const char* Entry;
    bool Folder;
    bool Removed;
};

// Lets gtest print a case by its name instead of its raw bytes.
void PrintTo(const HiddenCase& Case, std::ostream* Out) {
    *Out << Case.Name;
}

// A save that dies between mkstemp and rename leaves "." + day file name + "." + six characters.
const HiddenCase HiddenCases[] = {
    {"LeftoverOfASave", ".2005-3-7.tmp.AbC123", false, true},
    {"LeftoverOfAnotherDay", ".2026-12-31.tmp.zZ09aQ", false, true},
    {"FolderWithALeftoverName", ".2005-3-7.tmp.AbC123", true, false},
    {"FiveUniqueCharacters", ".2005-3-7.tmp.AbC12", false, false},
    {"SevenUniqueCharacters", ".2005-3-7.tmp.AbC1234", false, false},
    {"UniqueCharacterNotLetterOrDigit", ".2005-3-7.tmp.AbC_12", false, false},
    {"NoDotBeforeUniqueCharacters", ".2005-3-7.tmpAbC123", false, false},
    {"LeadingZeroInMonth", ".2005-03-7.tmp.AbC123", false, false},
    {"FourDateParts", ".2005-3-7-1.tmp.AbC123", false, false},
    {"NotADayName", ".notes.tmp.AbC123", false, false},
    {"OtherExtension", ".2005-3-7.dat.AbC123", false, false},
    {"HiddenDayFile", ".2005-3-7.tmp", false, false},
    {"OtherHiddenFile", ".hidden", false, false},
};

class QueueFileHidden : public QueueFile, public testing::WithParamInterface<HiddenCase> {};

} // namespace

TEST_P(QueueFileHidden, OnlyLeftoversOfASaveAreRemoved) {
    const auto& Case = GetParam();
    if (Case.Folder)
        fs::create_directory(Temp / Case.Entry);
    else
        WriteFile(Temp / Case.Entry, "partial");
    ClearTempFolder();
    // Only a plain file named "." plus a day name without leading zeros plus ".tmp." plus exactly
    // six letters or digits is removed. A leftover from any day goes, not only one from the
    // current day.
    EXPECT_EQ(TempEntries(), Case.Removed ? Names{} : Names{Case.Entry});
}

INSTANTIATE_TEST_SUITE_P(Cases, QueueFileHidden, testing::ValuesIn(HiddenCases),
                         [](const testing::TestParamInfo<HiddenCase>& Info) {
                             // Uses each case's Name as the suffix of its test name.
                             return std::string(Info.param.Name);
                         });

TEST_F(QueueFile, SaveAfterACrashedSaveLeavesOnlyTheDayFile) {
    // Leftovers from crashed saves of the same day and of the day before.
    WriteFile(Temp / ".2005-3-7.tmp.Q1w2E3", std::string(700, 'x'));
    WriteFile(Temp / ".2005-3-6.tmp.a0B9c8", std::string(512, 'y'));
    const TAlertItem Item = MakeAlertItem("Update", 2, 1, 0, 0);
    Save({Item}, March7);
    // Both leftovers are gone, and the new day file holds exactly the one record.
    EXPECT_EQ(TempEntries(), Names{"2005-3-7.tmp"});
    EXPECT_EQ(ReadFile(Temp / "2005-3-7.tmp"), BytesOf(Item));
}

TEST(QueueFileName, IsTheLocalDateWithoutLeadingZeros) {
    // Day-file names depend only on the root given here and the date.
    InitPathsAt("/opt/zz");
    const struct {
        std::chrono::year_month_day Day;
        const char* Expected;
    } Cases[] = {
        {March7, "/opt/zz/Temp/2005-3-7.tmp"},
        {2005y / 12 / 25, "/opt/zz/Temp/2005-12-25.tmp"},
        {2010y / 10 / 1, "/opt/zz/Temp/2010-10-1.tmp"},
    };
    for (const auto& Case : Cases)
        EXPECT_EQ(GetQueueFileName(Case.Day), Case.Expected);

    // Without an argument the name is today's; the date may turn while this runs.
    const auto Before = LocalToday();
    const std::string Today = GetQueueFileName();
    const auto After = LocalToday();
    // Reading the date before and after the call accepts either day if midnight passes in between.
    EXPECT_TRUE(Today == GetQueueFileName(Before) || Today == GetQueueFileName(After)) << Today;
    EXPECT_TRUE(Before.ok());
}

TEST_F(QueueFile, SameDayRestoresRecordsInOrderListsAllAndDeletesTheFile) {
    // A previous day's file, which the save deletes.
    WriteFile(Temp / "2005-3-6.tmp", std::string(512, 'x'));
    const TAlertItem Items[] = {MakeAlertItem("Cumulative update", 4, 17, 0, 1),
                                MakeAlertItem("Worm.Sasser", 3, 5, 1, 0),
                                MakeAlertItem("Font driver fix", 1, 4294967295u, 0, 1)};
    for (const TAlertItem& Item : Items)
        AlertsQueue.Append(Item);
    // An orderly stop through the window saves twice.
    SaveQueue(March7);
    // The second save replaces the file rather than appending to it, so the file still holds three
    // records.
    SaveQueue(March7);
    AlertsQueue.SetLength(0);

    EXPECT_EQ(TempEntries(), Names{"2005-3-7.tmp"}) << "other days' files are deleted";
    EXPECT_EQ(ReadFile(Temp / "2005-3-7.tmp"),
              BytesOf(Items[0]) + BytesOf(Items[1]) + BytesOf(Items[2]));

    // Load returns what the callback saw; the queue is checked separately.
    const std::vector<TAlertItem> Listed = Load(March7);
    ASSERT_EQ(AlertsQueue.Length(), 3u);
    ASSERT_EQ(Listed.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(BytesOf(AlertsQueue[i]), BytesOf(Items[i])) << i;
        EXPECT_EQ(BytesOf(Listed[i]), BytesOf(Items[i])) << i;
    }
    EXPECT_EQ(AlertsQueue[1].Shown, 0) << "unannounced records stay unannounced";
    EXPECT_TRUE(TempEntries().empty());
}

TEST_F(QueueFile, NextDayStartsEmptyAndDeletesYesterdaysFile) {
    Save({MakeAlertItem("Update", 2, 1, 0, 1)}, March7);
    // Loading for the next day ignores yesterday's file and lists nothing, yet still deletes it.
    EXPECT_TRUE(Load(March8).empty());
    EXPECT_TRUE(AlertsQueue.Empty());
    EXPECT_TRUE(TempEntries().empty());
}

TEST_F(QueueFile, LoadsWholeRecordsOfAnyFileAndIgnoresTheTrailingPiece) {
    const struct {
        std::size_t Size;
        std::size_t Records;
    } Cases[] = {{0, 0}, {511, 0}, {512, 1}, {1000, 1}, {1025, 2}, {512 * 5000 + 3, 5000}};
    // Records are 512 bytes each: 511 bytes give none, 1025 bytes give two with one byte left
    // over, and 512 * 5000 + 3 bytes give 5000.
    for (const auto& Case : Cases) {
        std::string Bytes;
        // Seed is an unsigned char and wraps after 255, so the fill repeats over large files;
        // resize then cuts the bytes to the exact size.
        for (unsigned char Seed = 0; Bytes.size() < Case.Size; ++Seed)
            Bytes += BytesOf(ForeignItem(Seed));
        Bytes.resize(Case.Size);
        WriteFile(Temp / "2005-3-7.tmp", Bytes);
        AlertsQueue.SetLength(0);

        const std::vector<TAlertItem> Listed = Load(March7);
        ASSERT_EQ(AlertsQueue.Length(), Case.Records) << Case.Size;
        EXPECT_EQ(Listed.size(), Case.Records) << Case.Size;
        std::string Loaded;
        for (const TAlertItem& Item : AlertsQueue)
            Loaded += BytesOf(Item);
        // The queue holds the file's leading whole records, unchanged.
        EXPECT_EQ(Loaded, Bytes.substr(0, Case.Records * 512)) << Case.Size;
        EXPECT_TRUE(TempEntries().empty()) << Case.Size;
    }
}

TEST_F(QueueFile, ForeignRecordBytesRoundTripUnchanged) {
    const TAlertItem Items[] = {ForeignItem(0), ForeignItem(99)};
    Save({Items[0], Items[1]}, March7);
    // The saved bytes match the records exactly, including reserved bytes.
    EXPECT_EQ(ReadFile(Temp / "2005-3-7.tmp"), BytesOf(Items[0]) + BytesOf(Items[1]));

    const std::vector<TAlertItem> Listed = Load(March7);
    ASSERT_EQ(AlertsQueue.Length(), 2u);
    EXPECT_EQ(BytesOf(AlertsQueue[0]), BytesOf(Items[0]));
    EXPECT_EQ(BytesOf(AlertsQueue[1]), BytesOf(Items[1]));
    // With no zero byte in the record, the title reads as its full 500 bytes.
    EXPECT_EQ(TitleOf(Listed[0]).size(), 500u) << "a title without a zero byte reads whole";
}

TEST_F(QueueFile, EmptyQueueLeavesTheFolderEmpty) {
    WriteFile(Temp / "2005-3-7.tmp", std::string(1024, 'q'));
    // An empty queue writes no file, and the save still deletes the file already there.
    SaveQueue(March7);
    EXPECT_TRUE(TempEntries().empty());
}

TEST_F(QueueFile, FoldersAndHiddenEntriesSurviveOtherEntriesGoButNotTheirTargets) {
    // Link targets outside Temp; they must survive the removal of the links that point to them.
    const fs::path Outside = Root / "outside.txt";
    const fs::path OutsideFolder = Root / "outside";
    const struct {
        const char* Name;
        void (*Operation)();
    } Operations[] = {
        {"save",
         [] {
             // Saving an empty queue writes no day file, so only the clearing of the folder shows.
             AlertsQueue.SetLength(0);
             SaveQueue(March8);
         }},
        {"load", [] { LoadQueue([](const TAlertItem&) {}, March8); }},
    };
    for (const auto& Operation : Operations) {
        WriteFile(Temp / ".hidden", "keep");
        fs::create_directories(Temp / "sub");
        WriteFile(Temp / "sub" / "inner.tmp", "keep");
        WriteFile(Temp / "notes.txt", "drop");
        WriteFile(Outside, "target");
        fs::create_directories(OutsideFolder);
        // The links are inside Temp; removing them must not touch what they point to.
        fs::create_symlink(Outside, Temp / "file-link");
        fs::create_directory_symlink(OutsideFolder, Temp / "folder-link");

        Operation.Operation();

        // The plain file and both links are gone, while the hidden file and the subfolder with its
        // contents stay.
        EXPECT_EQ(TempEntries(), (Names{".hidden", "sub"})) << Operation.Name;
        EXPECT_TRUE(fs::exists(Temp / "sub" / "inner.tmp")) << Operation.Name;
        EXPECT_EQ(ReadFile(Outside), "target") << Operation.Name;
        EXPECT_TRUE(fs::is_directory(OutsideFolder)) << Operation.Name;
    }
}

TEST_F(QueueFile, WithoutATempFolderNothingIsSavedOrLoaded) {
    fs::remove(Temp);
    AlertsQueue.Append(MakeAlertItem("Update", 2, 1, 0, 0));
    // With no Temp folder, SaveQueue must not create one and leaves the queue as it was.
    SaveQueue(March7);
    EXPECT_FALSE(fs::exists(Temp));
    EXPECT_EQ(AlertsQueue.Length(), 1u) << "saving keeps the queue";

    AlertsQueue.SetLength(0);
    EXPECT_TRUE(Load(March7).empty());
    EXPECT_TRUE(AlertsQueue.Empty());
    EXPECT_FALSE(fs::exists(Temp));
}

TEST_F(QueueFile, AFolderInPlaceOfTheFileIsNeitherReadNorReplaced) {
    // A folder with the day file's name is neither read nor removed by Load.
    fs::create_directory(Temp / "2005-3-7.tmp");
    EXPECT_TRUE(Load(March7).empty());
    EXPECT_TRUE(AlertsQueue.Empty());

    // The rename into place fails: no partial file appears and the hidden sibling is gone.
    Save({MakeAlertItem("Update", 2, 1, 0, 0)}, March7);
    // The only entry left is the folder, and it is still empty.
    EXPECT_EQ(TempEntries(), Names{"2005-3-7.tmp"});
    EXPECT_TRUE(fs::is_directory(Temp / "2005-3-7.tmp"));
    EXPECT_TRUE(fs::is_empty(Temp / "2005-3-7.tmp"));
}

TEST_F(QueueFile, AFailingListAbandonsTheListingButStillEmptiesTheFolder) {
    Save({MakeAlertItem("One", 1, 1, 0, 1), MakeAlertItem("Two", 2, 2, 0, 1),
          MakeAlertItem("Three", 3, 3, 1, 0)},
         March7);
    int Calls = 0;
    // The callback throws on its second call, and LoadQueue must not let the exception escape.
    EXPECT_NO_THROW(LoadQueue(
        [&](const TAlertItem&) {
            if (++Calls == 2)
                throw std::runtime_error("list is gone");
        },
        March7));
    EXPECT_EQ(Calls, 2);
    // All three records are in the queue even though only two were listed.
    EXPECT_EQ(AlertsQueue.Length(), 3u) << "records read stay in the queue";
    EXPECT_TRUE(TempEntries().empty());
}
