// The strict text-to-integer conversion used for numbers in the settings file.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace zz {

// Leading spaces, an optional "+" or "-", then decimal digits (within the signed 32-bit range)
// or hexadecimal digits behind "$", "x", "X", "0x" or "0X" (all 32 bits, wrapping to negative).
// Nothing may follow the digits. Empty text and anything else give nothing.
std::optional<std::int32_t> TryStrToInt(std::string_view Text);

} // namespace zz
