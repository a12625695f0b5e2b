// The user's base folders for configuration, data and runtime files, as the XDG base directory
// rules give them.
#pragma once

#include <filesystem>

namespace zz {

// ${XDG_CONFIG_HOME:-$HOME/.config}. A relative XDG_CONFIG_HOME is ignored, as the rules ask.
// Empty when neither variable gives an absolute path.
std::filesystem::path UserConfigFolder();

// ${XDG_DATA_HOME:-$HOME/.local/share}, with the same rules.
std::filesystem::path UserDataFolder();

// $XDG_RUNTIME_DIR when it is absolute, else empty: the rules give it no stand-in.
std::filesystem::path UserRuntimeFolder();

} // namespace zz
