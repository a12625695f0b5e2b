// Where the notifier keeps its files: beside its own executable.
#pragma once

#include <string>

namespace zz {

// Directory of the running executable, ending in "/".
extern std::string AppPath;
// AppPath + "settings.ini".
extern std::string IniFileName;

// Sets AppPath and IniFileName for Directory: the executable's own folder, or a folder of their
// own where tools and tests point the notifier.
void InitPathsAt(const std::string& Directory);

} // namespace zz
