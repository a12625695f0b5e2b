#include "settings/IniFile.h"

#include "settings/IniText.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <optional>

namespace zz {

namespace {

constexpr mode_t AnyWriteBit = S_IWUSR | S_IWGRP | S_IWOTH;

// Whole contents of a regular file; nothing for a missing file, a directory, a pipe or a device.
std::optional<std::string> ReadWholeFile(const std::string& FileName) {
    // Non-blocking, so that a pipe in place of the file cannot hang the open.
    const int Fd = open(FileName.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (Fd < 0)
        return std::nullopt;
    std::optional<std::string> Text;
    struct stat Info {};
    if (fstat(Fd, &Info) == 0 && S_ISREG(Info.st_mode)) {
        Text.emplace();
        Text->reserve(static_cast<std::size_t>(Info.st_size));
        char Buffer[65536];
        for (;;) {
            const auto Count = read(Fd, Buffer, sizeof Buffer);
            if (Count > 0) {
                Text->append(Buffer, static_cast<std::size_t>(Count));
            } else if (Count == 0) {
                break;
            } else if (errno != EINTR) {
                Text.reset();
                break;
            }
        }
    }
    close(Fd);
    return Text;
}

// Writable by this process, and not read-only by its mode: root passes every access() test,
// yet a file or folder without any write bit must stay untouched, as on Windows.
bool IsWritable(const std::string& Path, const struct stat& Info, int Access) {
    return (Info.st_mode & AnyWriteBit) != 0 &&
           faccessat(AT_FDCWD, Path.c_str(), Access, AT_EACCESS) == 0;
}

bool WriteAll(int Fd, std::string_view Text) {
    while (!Text.empty()) {
        const auto Count = write(Fd, Text.data(), Text.size());
        if (Count < 0 && errno == EINTR)
            continue;
        if (Count <= 0)
            return false;
        Text.remove_prefix(static_cast<std::size_t>(Count));
    }
    return true;
}

// The file a write lands in: a symbolic link is followed, so that the link stays a link.
std::optional<std::string> WriteTarget(const std::string& FileName) {
    struct stat Info {};
    if (lstat(FileName.c_str(), &Info) != 0 || !S_ISLNK(Info.st_mode))
        return FileName;
    char Resolved[PATH_MAX];
    if (realpath(FileName.c_str(), Resolved) == nullptr)
        return std::nullopt;
    return std::string(Resolved);
}

std::string DirectoryOf(const std::string& FileName) {
    const auto Slash = FileName.rfind('/');
    if (Slash == std::string::npos)
        return ".";
    return Slash == 0 ? "/" : FileName.substr(0, Slash);
}

// Writes Text to a new hidden sibling of Target, with the mode of the file it replaces (if
// any); its name, or nothing.
std::optional<std::string> WriteSibling(const std::string& Target, std::string_view Text,
                                        std::optional<mode_t> KeptMode) {
    const auto Directory = DirectoryOf(Target);
    const auto Base = Target.substr(Target.rfind('/') + 1);
    for (int Attempt = 0; Attempt < 100; ++Attempt) {
        const auto Name = Directory + "/." + Base + "." + std::to_string(getpid()) + "-" +
                          std::to_string(Attempt) + ".tmp";
        const int Fd = open(Name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (Fd < 0 && errno == EEXIST)
            continue;
        if (Fd < 0)
            return std::nullopt;
        const bool Written =
            WriteAll(Fd, Text) && (!KeptMode || fchmod(Fd, *KeptMode) == 0) && fsync(Fd) == 0;
        if (close(Fd) == 0 && Written)
            return Name;
        unlink(Name.c_str());
        return std::nullopt;
    }
    return std::nullopt;
}

void SyncDirectory(const std::string& Directory) {
    const int Fd = open(Directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (Fd < 0)
        return;
    fsync(Fd);
    close(Fd);
}

} // namespace

std::string ReadProfileString(const std::string& FileName, std::string_view Section,
                              std::string_view Key) {
    const auto Text = ReadWholeFile(FileName);
    return Text ? IniValue(*Text, Section, Key) : std::string();
}

bool WriteProfileString(const std::string& FileName, std::string_view Section, std::string_view Key,
                        std::string_view Value) {
    if (!IsWritableIniEntry(Section, Key, Value))
        return false;
    const auto Target = WriteTarget(FileName);
    if (!Target)
        return false;
    const auto Directory = DirectoryOf(*Target);
    struct stat DirectoryInfo {};
    if (stat(Directory.c_str(), &DirectoryInfo) != 0 || !S_ISDIR(DirectoryInfo.st_mode) ||
        !IsWritable(Directory, DirectoryInfo, W_OK | X_OK))
        return false;

    std::string Text;
    std::optional<mode_t> KeptMode;
    struct stat Info {};
    if (stat(Target->c_str(), &Info) == 0) {
        if (!S_ISREG(Info.st_mode) || !IsWritable(*Target, Info, W_OK))
            return false;
        auto Existing = ReadWholeFile(*Target);
        if (!Existing)
            return false;
        Text = std::move(*Existing);
        KeptMode = Info.st_mode & 07777;
    } else if (errno != ENOENT) {
        return false;
    }

    const auto Sibling = WriteSibling(*Target, WithIniValue(Text, Section, Key, Value), KeptMode);
    if (!Sibling)
        return false;
    if (rename(Sibling->c_str(), Target->c_str()) != 0) {
        unlink(Sibling->c_str());
        return false;
    }
    SyncDirectory(Directory);
    return true;
}

} // namespace zz
