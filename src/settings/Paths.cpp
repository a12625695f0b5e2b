/*
 * Derives both path globals from one directory and adds a missing trailing "/", so an empty
 * directory gives "/".
 */
#include "settings/Paths.h"

namespace zz {

std::string AppPath;
std::string IniFileName;

void InitPathsAt(const std::string& Directory) {
    AppPath = Directory;
    if (AppPath.empty() || AppPath.back() != '/')
        AppPath += '/';
    IniFileName = AppPath + "settings.ini";
}

} // namespace zz
