#include "alerts/QueueFile.h"

#include "alerts/AlertsQueue.h"
#include "settings/Paths.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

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

// Writes Data under FileName through a hidden sibling that is renamed into place, so that a
// crash or a full disk never leaves a torn file under the real name. The sibling is created
// exclusively (no link in the folder is followed) and its dot keeps ClearTempFolder off it.
void WriteWhole(const fs::path& FileName, const void* Data, std::size_t Size) {
    std::string Sibling = FileName.parent_path().string();
    Sibling.append("/.").append(FileName.filename().string()).append(".XXXXXX");
    const int Descriptor = ::mkstemp(Sibling.data());
    if (Descriptor < 0)
        return;
    bool Saved = false;
    if (std::FILE* File = ::fdopen(Descriptor, "wb")) {
        const bool Written = std::fwrite(Data, 1, Size, File) == Size;
        Saved = std::fclose(File) == 0 && Written &&
                std::rename(Sibling.c_str(), FileName.c_str()) == 0;
    } else {
        ::close(Descriptor);
    }
    if (!Saved)
        ::unlink(Sibling.c_str());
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
        // unlink leaves folders alone and deletes a symbolic link itself, never its target.
        if (!Path.filename().string().starts_with('.'))
            ::unlink(Path.c_str());
    }
}

} // namespace zz
