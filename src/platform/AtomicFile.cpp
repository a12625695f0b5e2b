/*
 * Replaces a file through the sibling Path + ".tmp": the text is written and flushed there, then
 * renamed over Path, and any failure removes the sibling.
 */
#include "platform/AtomicFile.h"

#include <cerrno>
#include <fstream>

namespace zz {

namespace fs = std::filesystem;

std::error_code WriteFileAtomically(const fs::path& Path, const std::string& Text) {
    const fs::path Temporary = Path.string() + ".tmp";
    std::error_code Error;
    {
        std::ofstream File(Temporary, std::ios::binary | std::ios::trunc);
        if (!File || !(File << Text) || !File.flush())
            Error = std::error_code(errno, std::generic_category());
    }
    if (!Error)
        fs::rename(Temporary, Path, Error);
    if (Error) {
        std::error_code Ignored;
        // A failed removal is ignored so that the first error is returned.
        fs::remove(Temporary, Ignored);
    }
    return Error;
}

} // namespace zz
