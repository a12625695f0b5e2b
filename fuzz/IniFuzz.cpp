// Arbitrary bytes as the settings file: every read must survive them, and a write must read back
// while leaving the values of other keys as they were.
#include "settings/IniFile.h"

#include <unistd.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace {

// One directory made by mkdtemp, shared by every input of the run and removed with its contents
// when the static holding it is destroyed.
struct TFuzzDir {
    TFuzzDir() {
        std::string Template = std::filesystem::temp_directory_path() / "zz-inifuzz-XXXXXX";
        if (mkdtemp(Template.data()) == nullptr)
            std::abort();
        Dir = Template;
        File = Dir + "/settings.ini";
    }
    ~TFuzzDir() { std::filesystem::remove_all(Dir); }

    std::string Dir;
    std::string File;
};

struct TKey {
    std::string_view Section;
    std::string_view Key;
};

constexpr std::array<TKey, 5> Keys{{
    {"Alerts", "aoWin95"},
    {"Alerts", "aoWinXP"},
    {"Sounds", "SoundFile"},
    {"Interval", "ScheduledDay"},
    {"Management", "FirstRun"},
}};

} // namespace

// Each input becomes the whole file and every key is read. Then one key, chosen by Size modulo
// five, is set to "1" and all five are read again; for example, a 7-byte input writes
// Sounds/SoundFile.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    static const TFuzzDir Fuzz;
    std::ofstream(Fuzz.File, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(Data), static_cast<std::streamsize>(Size));

    std::array<std::string, Keys.size()> Before;
    for (std::size_t i = 0; i < Keys.size(); ++i) {
        Before[i] = zz::ReadProfileString(Fuzz.File, Keys[i].Section, Keys[i].Key);
        // No read may return more than 2047 bytes, whatever the file holds.
        if (Before[i].size() > 2047)
            std::abort();
    }

    const auto& Written = Keys[Size % Keys.size()];
    if (!zz::WriteProfileString(Fuzz.File, Written.Section, Written.Key, "1"))
        std::abort();
    for (std::size_t i = 0; i < Keys.size(); ++i) {
        const auto After = zz::ReadProfileString(Fuzz.File, Keys[i].Section, Keys[i].Key);
        // Matching by address picks out the key just written, which must read "1"; every other key
        // must read as it did before the write.
        if (&Keys[i] == &Written ? After != "1" : After != Before[i])
            std::abort();
    }
    return 0;
}
