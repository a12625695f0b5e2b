/*
 * Prefers the started path over the one /proc/self/exe reports only when it is a symbolic link to
 * that same file, so that the link's folder serves as the program's folder.
 */
#include "platform/ExecutablePath.h"

namespace zz {

namespace fs = std::filesystem;

fs::path StartedExecutable(std::string_view Started, const fs::path& StartFolder,
                           const fs::path& Running) {
    // A bare name was looked up in PATH, which says nothing of the folder.
    if (Started.find('/') == std::string_view::npos)
        return Running;
    // For example, "./bin/app" started in "/opt" gives "/opt/bin/app".
    const fs::path Path = (StartFolder / Started).lexically_normal();
    std::error_code Error;
    // Any error leads to Running.
    if (!fs::is_symlink(fs::symlink_status(Path, Error)) || !fs::equivalent(Path, Running, Error))
        return Running;
    return Path;
}

fs::path ExecutablePath(std::string_view Started) {
    std::error_code Error;
    const fs::path Running = fs::read_symlink("/proc/self/exe", Error);
    if (Error)
        return {};
    const fs::path StartFolder = fs::current_path(Error);
    return Error ? Running : StartedExecutable(Started, StartFolder, Running);
}

} // namespace zz
