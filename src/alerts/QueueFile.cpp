#include "alerts/QueueFile.h"

#include "alerts/AlertsQueue.h"
#include "settings/Paths.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace zz {

namespace {

namespace fs = std::filesystem;

// Large queues are read in blocks of this many records rather than one system call each.
constexpr std::size_t BlockRecords = 2048;

struct TFileCloser {
    void operator()(std::FILE* File) const { std::fclose(File); }
};
using TFilePtr = std::unique_ptr<std::FILE, TFileCloser>;

// mkstemp replaces this many trailing characters of its template.
constexpr std::size_t UniqueLength = 6;

// Makes the folder's latest rename durable.
void SyncFolder(const fs::path& Folder) {
    const int Descriptor = ::open(Folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (Descriptor < 0)
        return;
    ::fsync(Descriptor);
    ::close(Descriptor);
}

// Writes Data under FileName through a hidden sibling that is renamed into place, so that a
// crash or a full disk never leaves a torn file under the real name; the data and the rename
// reach the disk before this returns, so that a power cut keeps what was saved. The sibling is
// created exclusively (no link in the folder is followed); one that a crash left behind is
// removed by ClearTempFolder (IsSaveLeftover).
void WriteWhole(const fs::path& FileName, const void* Data, std::size_t Size) {
    std::string Sibling = FileName.parent_path().string();
    Sibling.append("/.").append(FileName.filename().string()).append(".");
    Sibling.append(UniqueLength, 'X');
    const int Descriptor = ::mkstemp(Sibling.data());
    if (Descriptor < 0)
        return;
    bool Saved = false;
    if (std::FILE* File = ::fdopen(Descriptor, "wb")) {
        const bool Written = std::fwrite(Data, 1, Size, File) == Size && std::fflush(File) == 0 &&
                             ::fsync(::fileno(File)) == 0;
        Saved = std::fclose(File) == 0 && Written &&
                std::rename(Sibling.c_str(), FileName.c_str()) == 0;
        if (Saved)
            SyncFolder(FileName.parent_path());
    } else {
        ::close(Descriptor);
    }
    if (!Saved)
        ::unlink(Sibling.c_str());
}

// A decimal number of 1 to MaxDigits digits without a leading zero, as std::to_string writes it.
bool IsPlainNumber(std::string_view Text, std::size_t MaxDigits) {
    return !Text.empty() && Text.size() <= MaxDigits && Text.front() != '0' &&
           std::ranges::all_of(Text, [](char C) { return C >= '0' && C <= '9'; });
}

// "<year>-<month>-<day>.tmp", as GetQueueFileName names a day's file.
bool IsDayFileName(std::string_view Name) {
    constexpr std::string_view Extension = ".tmp";
    if (!Name.ends_with(Extension))
        return false;
    Name.remove_suffix(Extension.size());
    const auto FirstDash = Name.find('-');
    const auto SecondDash = Name.find('-', FirstDash + 1);
    if (FirstDash == std::string_view::npos || SecondDash == std::string_view::npos)
        return false;
    return IsPlainNumber(Name.substr(0, FirstDash), 5) &&
           IsPlainNumber(Name.substr(FirstDash + 1, SecondDash - FirstDash - 1), 2) &&
           IsPlainNumber(Name.substr(SecondDash + 1), 2);
}

// The sibling of a day's file that WriteWhole leaves when the process dies before renaming it:
// "." + day file name + "." + the characters mkstemp chose (ASCII letters and digits).
bool IsSaveLeftover(std::string_view Name) {
    if (Name.size() < 2 + UniqueLength || !Name.starts_with('.'))
        return false;
    const auto Unique = Name.substr(Name.size() - UniqueLength);
    const auto IsUniqueChar = [](char C) {
        return (C >= '0' && C <= '9') || (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z');
    };
    return std::ranges::all_of(Unique, IsUniqueChar) &&
           Name[Name.size() - UniqueLength - 1] == '.' &&
           IsDayFileName(Name.substr(1, Name.size() - UniqueLength - 2));
}

} // namespace

bool ReadQueueFile(const std::string& FileName, TAlertsQueue& Queue) {
    const TFilePtr File(std::fopen(FileName.c_str(), "rb"));
    if (!File)
        return false;
    std::vector<char> Block(BlockRecords * sizeof(TAlertItem));
    for (;;) {
        const std::size_t Got = std::fread(Block.data(), 1, Block.size(), File.get());
        for (std::size_t Offset = 0; Offset + sizeof(TAlertItem) <= Got;
             Offset += sizeof(TAlertItem)) {
            TAlertItem Item;
            std::memcpy(&Item, Block.data() + Offset, sizeof Item);
            Queue.Append(Item);
        }
        if (Got < Block.size())
            return std::ferror(File.get()) == 0;
    }
}

std::string GetQueueFileName(std::chrono::year_month_day Today) {
    return AppPath + "Temp/" + std::to_string(static_cast<int>(Today.year())) + "-" +
           std::to_string(static_cast<unsigned>(Today.month())) + "-" +
           std::to_string(static_cast<unsigned>(Today.day())) + ".tmp";
}

void SaveQueue(std::chrono::year_month_day Today) {
    ClearTempFolder();
    if (AlertsQueue.Empty())
        return;
    try {
        WriteWhole(GetQueueFileName(Today), AlertsQueue.begin(),
                   AlertsQueue.Length() * sizeof(TAlertItem));
    } catch (...) {
        // Nothing is saved; the next start-up begins with an empty queue.
    }
}

void LoadQueue(const std::function<void(const TAlertItem&)>& AddAlertToList,
               std::chrono::year_month_day Today) {
    try {
        if (ReadQueueFile(GetQueueFileName(Today), AlertsQueue))
            for (const TAlertItem& Item : AlertsQueue)
                AddAlertToList(Item);
    } catch (...) {
        // The rest of the load is abandoned; the records read so far stay in the queue.
    }
    ClearTempFolder();
}

void ClearTempFolder() {
    std::error_code Error;
    fs::directory_iterator Entry(fs::path(AppPath) / "Temp", Error);
    for (; !Error && Entry != fs::directory_iterator(); Entry.increment(Error)) {
        const fs::path& Path = Entry->path();
        const auto Name = Path.filename().string();
        // unlink leaves folders alone and deletes a symbolic link itself, never its target.
        if (!Name.starts_with('.') || IsSaveLeftover(Name))
            ::unlink(Path.c_str());
    }
}

} // namespace zz
