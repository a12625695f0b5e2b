// INI files with the behaviour of the Windows profile API: one open, one access, one close per
// call, nothing cached.
#pragma once

#include <string>
#include <string_view>

namespace zz {

// The value of Key in Section, or empty text when the file, section or key is missing.
// Names match without regard to ASCII letter case and to blanks around the names asked for.
std::string ReadProfileString(const std::string& FileName, std::string_view Section,
                              std::string_view Key);

// Stores Value under Key, creating file, section and key (with trimmed names) as needed. The file
// is replaced whole (never left torn); false, with the file unchanged, when it or its directory is
// not writable.
bool WriteProfileString(const std::string& FileName, std::string_view Section, std::string_view Key,
                        std::string_view Value);

} // namespace zz
