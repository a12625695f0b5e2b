// The text of an INI file: finding a key and editing its value, without any file access.
// Section and key names are used trimmed of blanks, as the profile API does, and a UTF-8
// byte-order mark at the start of the text stays outside every name.
#pragma once

#include <string>
#include <string_view>

namespace zz {

// The value of Section/Key as the profile API returns it: blanks around it and one matching
// pair of quotation marks removed, cut to 2047 characters. Empty when section or key is missing.
std::string IniValue(std::string_view Text, std::string_view Section, std::string_view Key);

// Text with Section/Key set to Value: an existing value is replaced in place, a new key goes
// after the last key of its section, a new section at the end. Every other byte, a byte-order
// mark included, is kept.
std::string WithIniValue(std::string_view Text, std::string_view Section, std::string_view Key,
                         std::string_view Value);

// Whether Section/Key/Value can be written so that the key reads back: no line breaks, and a
// key without "=" and not starting with "[".
bool IsWritableIniEntry(std::string_view Section, std::string_view Key, std::string_view Value);

} // namespace zz
