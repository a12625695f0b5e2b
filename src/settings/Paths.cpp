#include "settings/Paths.h"

#include <filesystem>

namespace zz {

std::string AppPath;
std::string IniFileName;

void InitPathsAt(const std::string& Directory) {
    AppPath = Directory;
    if (AppPath.empty() || AppPath.back() != '/')
        AppPath += '/';
    IniFileName = AppPath + "settings.ini";
}

void InitPaths() {
    std::error_code Error;
    const auto Exe = std::filesystem::read_symlink("/proc/self/exe", Error);
    InitPathsAt(Error ? std::filesystem::current_path().string() : Exe.parent_path().string());
}

} // namespace zz
