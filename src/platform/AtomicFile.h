// Replacing a file's contents whole or not at all.
#pragma once

#include <filesystem>
#include <string>
#include <system_error>

namespace zz {

// Writes Text to Path through a temporary file beside it, renamed over Path once written, so
// that a failed write leaves neither a half file nor the temporary behind. Returns the error,
// or an empty one.
std::error_code WriteFileAtomically(const std::filesystem::path& Path, const std::string& Text);

} // namespace zz
