#include "platform/FreeTdsConfig.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <map>
#include <mutex>
#include <stdexcept>
#include <system_error>
#include <utility>

namespace zz {

namespace {

// FreeTDS reads lines of at most 255 bytes, ends a value at ';' or '#' and folds blanks.
void CheckValue(std::string_view Name, std::string_view Value) {
    constexpr std::size_t LongestValue = 200;
    if (Value.empty() || Value.size() > LongestValue ||
        Value.find_first_of(" \t\r\n\v\f;#") != std::string_view::npos)
        throw std::invalid_argument(std::string(Name) + " cannot be written for FreeTDS");
}

void WriteAll(int Fd, std::string_view Text) {
    while (!Text.empty()) {
        const ssize_t Put = ::write(Fd, Text.data(), Text.size());
        if (Put < 0 && errno == EINTR)
            continue;
        if (Put < 0)
            throw std::system_error(errno, std::generic_category(), "FreeTDS configuration");
        Text.remove_prefix(static_cast<std::size_t>(Put));
    }
}

class TConfigFile {
public:
    std::string Entry(std::string_view Server, std::string_view CaFile) {
        std::lock_guard Guard(Lock);
        const auto Key = std::make_pair(std::string(Server), std::string(CaFile));
        if (const auto Found = Entries.find(Key); Found != Entries.end())
            return Found->second;
        if (Fd < 0)
            Create();
        std::string Name = "zozuzizu" + std::to_string(Entries.size() + 1);
        WriteAll(Fd, "[" + Name + "]\n\thost = " + Key.first + "\n\tca file = " + Key.second +
                         "\n\tcheck certificate hostname = yes\n");
        Entries.emplace(Key, Name);
        return Name;
    }

private:
    // FreeTDS opens the file by its name under /proc, which reads it from the start whatever
    // this descriptor's offset. Children do not inherit it.
    void Create() {
        Fd = ::memfd_create("freetds.conf", MFD_CLOEXEC);
        if (Fd < 0)
            throw std::system_error(errno, std::generic_category(), "FreeTDS configuration");
        // Set once and never changed: the environment is not guarded against other threads.
        ::setenv("FREETDSCONF", ("/proc/self/fd/" + std::to_string(Fd)).c_str(), 1);
    }

    std::mutex Lock;
    int Fd = -1;
    std::map<std::pair<std::string, std::string>, std::string> Entries;
};

} // namespace

std::string FreeTdsServerEntry(std::string_view Server, std::string_view CaFile) {
    CheckValue("the server", Server);
    CheckValue("the CA file", CaFile);
    static TConfigFile File;
    return File.Entry(Server, CaFile);
}

} // namespace zz
