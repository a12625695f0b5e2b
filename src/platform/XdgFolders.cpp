/*
 * Resolves the user's base folders from environment variables, accepting a value only when it is
 * an absolute path. Config and data fall back to a folder under an absolute HOME, while runtime
 * has no fallback. Each call reads the environment afresh.
 */
#include "platform/XdgFolders.h"

#include <cstdlib>

namespace zz {

namespace {

// The absolute path in an environment variable, or an empty path.
std::filesystem::path AbsolutePathOf(const char* Variable) {
    const char* Value = std::getenv(Variable);
    if (!Value)
        return {};
    std::filesystem::path Path(Value);
    // A relative value such as "cfg" is dropped as if the variable were unset.
    return Path.is_absolute() ? Path : std::filesystem::path();
}

std::filesystem::path BaseFolder(const char* Variable, const std::filesystem::path& UnderHome) {
    std::filesystem::path Folder = AbsolutePathOf(Variable);
    if (!Folder.empty())
        return Folder;
    const std::filesystem::path Home = AbsolutePathOf("HOME");
    return Home.empty() ? Home : Home / UnderHome;
}

} // namespace

std::filesystem::path UserConfigFolder() {
    return BaseFolder("XDG_CONFIG_HOME", ".config");
}

std::filesystem::path UserDataFolder() {
    return BaseFolder("XDG_DATA_HOME", std::filesystem::path(".local") / "share");
}

std::filesystem::path UserRuntimeFolder() {
    return AbsolutePathOf("XDG_RUNTIME_DIR");
}

} // namespace zz
