// Text conversion between the UTF-8 used inside the feed and the UTF-16LE of the wire.
#pragma once

#include <cstddef>
#include <limits>
#include <string>
#include <string_view>

namespace zz {

// Odd byte counts are malformed; unpaired surrogates become U+FFFD.
std::string Utf16ToUtf8(std::string_view Utf16Le);

// Invalid UTF-8 becomes U+FFFD. At most MaxUnits code units are produced, never splitting a
// surrogate pair.
std::string Utf8ToUtf16(std::string_view Utf8,
                        std::size_t MaxUnits = std::numeric_limits<std::size_t>::max());

bool IsValidUtf8(std::string_view Text);

// How many UTF-16 code units Utf8ToUtf16 makes of Utf8, without making them.
std::size_t Utf16Length(std::string_view Utf8);

} // namespace zz
