// The user unit that registers a service with the systemd user manager: where it lies and what
// it holds.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace zz {

// The folder of the user's own units: ${XDG_CONFIG_HOME:-$HOME/.config}/systemd/user. A
// relative XDG_CONFIG_HOME is ignored, as the base directory rules ask. Empty when neither
// variable gives an absolute path.
std::filesystem::path UserUnitFolder();

// The unit's ExecStart= value that runs Executable with no arguments: the path as it is when it
// holds nothing the unit file syntax would split or unescape, else as one double-quoted word;
// '%' is doubled either way, as specifiers are expanded in the executable's path too.
std::string ExecStartPath(std::string_view Executable);

// The text of a notify-type unit of the graphical session running Executable.
std::string UnitFileText(std::string_view Description, std::string_view Executable);

} // namespace zz
