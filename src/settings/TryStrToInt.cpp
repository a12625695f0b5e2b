/*
 * Converts settings text to a 32-bit integer. TryStrToInt strips leading spaces and a sign, picks
 * hexadecimal or decimal by the prefix, and hands the digits to FromHex or FromDecimal. Those give
 * nothing on any bad digit or overflow.
 */
#include "settings/TryStrToInt.h"

namespace zz {

namespace {

int HexDigit(char C) {
    if (C >= '0' && C <= '9')
        return C - '0';
    if (C >= 'a' && C <= 'f')
        return C - 'a' + 10;
    if (C >= 'A' && C <= 'F')
        return C - 'A' + 10;
    return -1;
}

std::optional<std::int32_t> FromHex(std::string_view Digits, bool Negative) {
    if (Digits.empty())
        return std::nullopt;
    std::uint32_t Value = 0;
    for (const char C : Digits) {
        const int Digit = HexDigit(C);
        // Above 0x0FFFFFFF a further shift by four would lose bits, so a ninth significant hex
        // digit gives nothing. Leading zeros still pass, since they keep Value at zero.
        if (Digit < 0 || Value > 0x0FFFFFFFu)
            return std::nullopt;
        Value = Value << 4 | static_cast<std::uint32_t>(Digit);
    }
    // Modular, so "$FFFFFFFF" is -1 and "-$1" is -1.
    return static_cast<std::int32_t>(Negative ? 0u - Value : Value);
}

std::optional<std::int32_t> FromDecimal(std::string_view Digits, bool Negative) {
    if (Digits.empty())
        return std::nullopt;
    // The negative limit is one larger: "-2147483648" fits, while "2147483648" gives nothing.
    const std::int64_t Limit = Negative ? 2147483648 : 2147483647;
    std::int64_t Value = 0;
    for (const char C : Digits) {
        if (C < '0' || C > '9')
            return std::nullopt;
        Value = Value * 10 + (C - '0');
        if (Value > Limit)
            return std::nullopt;
    }
    // For "-2147483648", Value is 2147483648 and -Value is -2147483648, which fits int32_t
    // exactly.
    return static_cast<std::int32_t>(Negative ? -Value : Value);
}

} // namespace

std::optional<std::int32_t> TryStrToInt(std::string_view Text) {
    // Only spaces are skipped; a tab or any trailing character makes the text invalid.
    while (Text.starts_with(' '))
        Text.remove_prefix(1);
    const bool Negative = Text.starts_with('-');
    if (Negative || Text.starts_with('+'))
        Text.remove_prefix(1);
    // "0x" is tested before falling back to decimal, because "0x1F" would otherwise fail at the
    // 'x'.
    if (Text.starts_with("0x") || Text.starts_with("0X"))
        return FromHex(Text.substr(2), Negative);
    if (Text.starts_with('$') || Text.starts_with('x') || Text.starts_with('X'))
        return FromHex(Text.substr(1), Negative);
    return FromDecimal(Text, Negative);
}

} // namespace zz
