// Any bytes as today's queue file: the load never crashes, takes exactly the whole records with
// their bytes unchanged and lists each one, empties the folder, and a save writes the same bytes.
#include "alerts/AlertsQueue.h"
#include "alerts/QueueFile.h"
#include "settings/Paths.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

using namespace zz;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

constexpr std::chrono::year_month_day Day = 2005y / 3 / 7;

// A notifier folder with its Temp folder for the whole run, removed at exit.
struct TFolder {
    TFolder() {
        std::string Pattern = (fs::temp_directory_path() / "zz-queuefuzz-XXXXXX").string();
        if (::mkdtemp(Pattern.data()) == nullptr)
            std::abort();
        Root = Pattern;
        fs::create_directory(Root / "Temp");
        InitPathsAt(Root.string());
    }
    ~TFolder() {
        std::error_code Error;
        fs::remove_all(Root, Error);
    }
    fs::path Root;
};

void Check(bool Condition) {
    if (!Condition)
        std::abort();
}

std::string ReadFile(const std::string& FileName) {
    std::ifstream In(FileName, std::ios::binary);
    return {std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>()};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    static const TFolder Folder;
    const std::string FileName = GetQueueFileName(Day);
    std::ofstream(FileName, std::ios::binary).write(reinterpret_cast<const char*>(Data), Size);

    AlertsQueue.SetLength(0);
    std::size_t Listed = 0;
    LoadQueue(
        [&](const TAlertItem& Item) {
            ++Listed;
            Check(TitleOf(Item).size() <= sizeof Item.Title);
            Check(AlertLevelOf(Item.Alert) >= 1 && AlertLevelOf(Item.Alert) <= 4);
            Check(!DetailURLOf(Item).empty());
        },
        Day);
    const std::size_t Records = Size / sizeof(TAlertItem);
    const std::string Whole(reinterpret_cast<const char*>(Data), Records * sizeof(TAlertItem));
    Check(AlertsQueue.Length() == Records && Listed == Records && !fs::exists(FileName));
    Check(Records == 0 || std::memcmp(AlertsQueue.begin(), Whole.data(), Whole.size()) == 0);

    SaveQueue(Day);
    Check(Records == 0 ? !fs::exists(FileName) : ReadFile(FileName) == Whole);
    AlertsQueue.SetLength(0);
    return 0;
}
