/*
 * Converts text between UTF-8 and UTF-16LE held in byte strings, replacing malformed input with
 * U+FFFD instead of failing; only an odd UTF-16 byte count throws. DecodeUtf8 is the one UTF-8
 * reader behind Utf8ToUtf16, Utf16Length and IsValidUtf8. All three therefore agree on what is
 * invalid and on how far each bad byte advances.
 */
#include "feed/Ucs2.h"

#include "feed/ByteReader.h"

#include <algorithm>
#include <cstdint>

namespace zz {

namespace {

constexpr char32_t Replacement = 0xFFFD;

void AppendUtf8(std::string& Out, char32_t C) {
    if (C < 0x80) {
        Out += static_cast<char>(C);
    } else if (C < 0x800) {
        // Two bytes hold 11 bits: U+00E9 gives 0xC0|0x03 = 0xC3, then 0x80|0x29 = 0xA9.
        Out += static_cast<char>(0xC0 | (C >> 6));
        Out += static_cast<char>(0x80 | (C & 0x3F));
    } else if (C < 0x10000) {
        Out += static_cast<char>(0xE0 | (C >> 12));
        Out += static_cast<char>(0x80 | ((C >> 6) & 0x3F));
        Out += static_cast<char>(0x80 | (C & 0x3F));
    } else {
        Out += static_cast<char>(0xF0 | (C >> 18));
        Out += static_cast<char>(0x80 | ((C >> 12) & 0x3F));
        Out += static_cast<char>(0x80 | ((C >> 6) & 0x3F));
        Out += static_cast<char>(0x80 | (C & 0x3F));
    }
}

void AppendUnit(std::string& Out, char16_t Unit) {
    // Low byte first, the little-endian order that Utf16ToUtf8 reads.
    Out += static_cast<char>(Unit & 0xFF);
    Out += static_cast<char>(Unit >> 8);
}

// Decodes one character at Pos and advances; a malformed sequence yields Invalid and
// consumes one byte so that decoding resynchronises on the next one.
constexpr char32_t Invalid = 0xFFFFFFFF;

char32_t DecodeUtf8(std::string_view Text, std::size_t& Pos) {
    // Pos must be below Text.size(); every caller checks this before the call.
    const auto Lead = static_cast<std::uint8_t>(Text[Pos]);
    std::size_t Extra = 0;
    char32_t C = 0;
    char32_t Min = 0;
    if (Lead < 0x80) {
        ++Pos;
        return Lead;
    } else if ((Lead & 0xE0) == 0xC0) {
        Extra = 1, C = Lead & 0x1F, Min = 0x80;
    } else if ((Lead & 0xF0) == 0xE0) {
        Extra = 2, C = Lead & 0x0F, Min = 0x800;
    } else if ((Lead & 0xF8) == 0xF0) {
        Extra = 3, C = Lead & 0x07, Min = 0x10000;
    } else {
        ++Pos;
        return Invalid;
    }
    // Pos + Extra is the index of the last continuation byte, so it must be below the size.
    if (Pos + Extra >= Text.size()) {
        ++Pos;
        return Invalid;
    }
    for (std::size_t I = 1; I <= Extra; ++I) {
        const auto Next = static_cast<std::uint8_t>(Text[Pos + I]);
        if ((Next & 0xC0) != 0x80) {
            ++Pos;
            return Invalid;
        }
        C = (C << 6) | (Next & 0x3F);
    }
    // Min rejects overlong forms: C0 80 decodes to 0, which is below the two-byte minimum 0x80.
    // Encoded surrogates and values above U+10FFFF are rejected as well.
    if (C < Min || C > 0x10FFFF || (C >= 0xD800 && C <= 0xDFFF)) {
        ++Pos;
        return Invalid;
    }
    Pos += Extra + 1;
    return C;
}

} // namespace

std::string Utf16ToUtf8(std::string_view Utf16Le) {
    if (Utf16Le.size() % 2 != 0)
        throw MalformedMessage("UTF-16 text with an odd byte count");
    std::string Out;
    Out.reserve(Utf16Le.size() / 2);
    const std::size_t Units = Utf16Le.size() / 2;
    auto UnitAt = [&](std::size_t I) {
        return static_cast<char16_t>(static_cast<std::uint8_t>(Utf16Le[2 * I]) |
                                     (static_cast<std::uint8_t>(Utf16Le[2 * I + 1]) << 8));
    };
    for (std::size_t I = 0; I < Units; ++I) {
        const char16_t Unit = UnitAt(I);
        if (Unit >= 0xD800 && Unit <= 0xDBFF && I + 1 < Units) {
            const char16_t Low = UnitAt(I + 1);
            if (Low >= 0xDC00 && Low <= 0xDFFF) {
                // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600.
                AppendUtf8(Out, 0x10000 + ((Unit - 0xD800) << 10) + (Low - 0xDC00));
                ++I;
                continue;
            }
        }
        // A high surrogate without a low one after it, or a lone low surrogate, becomes U+FFFD.
        AppendUtf8(Out, (Unit >= 0xD800 && Unit <= 0xDFFF) ? Replacement : Unit);
    }
    return Out;
}

std::string Utf8ToUtf16(std::string_view Utf8, std::size_t MaxUnits) {
    std::string Out;
    Out.reserve(2 * std::min(Utf8.size(), MaxUnits));
    std::size_t Units = 0;
    std::size_t Pos = 0;
    while (Pos < Utf8.size()) {
        char32_t C = DecodeUtf8(Utf8, Pos);
        if (C == Invalid)
            C = Replacement;
        if (C >= 0x10000) {
            // The loop stops at the first character that does not fit. Nothing after it is
            // written, even a shorter character that would fit.
            if (Units + 2 > MaxUnits)
                break;
            // For U+1F600, V = 0xF600, giving 0xD800 + 0x3D = D83D and 0xDC00 + 0x200 = DE00.
            const char32_t V = C - 0x10000;
            AppendUnit(Out, static_cast<char16_t>(0xD800 + (V >> 10)));
            AppendUnit(Out, static_cast<char16_t>(0xDC00 + (V & 0x3FF)));
            Units += 2;
        } else {
            if (Units + 1 > MaxUnits)
                break;
            AppendUnit(Out, static_cast<char16_t>(C));
            ++Units;
        }
    }
    return Out;
}

std::size_t Utf16Length(std::string_view Utf8) {
    std::size_t Units = 0;
    std::size_t Pos = 0;
    while (Pos < Utf8.size()) {
        const char32_t C = DecodeUtf8(Utf8, Pos);
        // An invalid sequence counts as 1 because Utf8ToUtf16 writes it as the single unit U+FFFD.
        Units += C != Invalid && C >= 0x10000 ? 2 : 1;
    }
    return Units;
}

bool IsValidUtf8(std::string_view Text) {
    std::size_t Pos = 0;
    while (Pos < Text.size())
        if (DecodeUtf8(Text, Pos) == Invalid)
            return false;
    return true;
}

} // namespace zz
