// Where the notifier keeps its files: beside its own executable.
#pragma once

#include <string>

namespace zz {

// Directory of the running executable, ending in "/".
extern std::string AppPath;
// AppPath + "settings.ini".
extern std::string IniFileName;

// Sets AppPath and IniFileName from the executable's own path.
void InitPaths();
// Same, for a given directory (tools and tests point the notifier at a folder of their own).
void InitPathsAt(const std::string& Directory);

} // namespace zz
