// One alert as held in memory and stored in the per-day queue file: a fixed 512-byte record.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zz {

struct TAlertItem {
    char Title[500];    // UTF-8, zero-terminated; at most 499 bytes of text
    std::uint8_t Alert; // severity 1 (lowest) to 4 (highest)
    std::uint8_t Reserved1[3];
    std::uint32_t ID;     // row identifier in its database table
    std::uint8_t IsVirus; // non-zero: from the virus table
    std::uint8_t Shown;   // non-zero: already announced
    std::uint8_t Reserved2[2];
};

static_assert(std::endian::native == std::endian::little, "records are stored little-endian");
static_assert(sizeof(TAlertItem) == 512);
static_assert(offsetof(TAlertItem, Title) == 0);
static_assert(offsetof(TAlertItem, Alert) == 500);
static_assert(offsetof(TAlertItem, ID) == 504);
static_assert(offsetof(TAlertItem, IsVirus) == 508);
static_assert(offsetof(TAlertItem, Shown) == 509);

inline constexpr std::size_t MaxTitleBytes = sizeof(TAlertItem::Title) - 1;

// The title up to its first zero byte, never more than the 500 bytes of the field.
std::string_view TitleOf(const TAlertItem& Item);

// Stores Text as the title, cut to 499 bytes on a UTF-8 character boundary; the rest of
// the field is zeroed.
void SetTitle(TAlertItem& Item, std::string_view Text);

// Severity level 1 to 4. Out-of-range bytes are clamped so that callers always get a
// usable level.
std::uint8_t AlertLevelOf(std::uint8_t Alert);

// The record's page on the vendor's web server.
std::string DetailURLOf(const TAlertItem& Item);

} // namespace zz
