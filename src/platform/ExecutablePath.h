// The path the running program was started by, whose folder is the program's folder.
#pragma once

#include <filesystem>
#include <string_view>

namespace zz {

// Started names the executable as the program was started (argv[0]), relative names taken
// against StartFolder, the working folder at start. It is the path when it is a symbolic link
// to the running executable Running (what /proc/self/exe names): a folder of links to the
// program's files is then the program's folder. Otherwise, and when Started names no folder or
// another file, Running.
std::filesystem::path StartedExecutable(std::string_view Started,
                                        const std::filesystem::path& StartFolder,
                                        const std::filesystem::path& Running);

// StartedExecutable for this process; empty when /proc/self/exe cannot be read.
std::filesystem::path ExecutablePath(std::string_view Started);

} // namespace zz
