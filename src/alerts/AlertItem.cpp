/*
 * Reads and writes an alert record's fixed title field and derives its level and detail address.
 * The title is cut on a UTF-8 boundary and zero-filled, the severity byte is clamped, and the ID
 * is appended to the base address chosen by IsVirus.
 */
#include "alerts/AlertItem.h"

#include "common/AppConst.h"

#include <algorithm>
#include <cstring>

namespace zz {

std::string_view TitleOf(const TAlertItem& Item) {
    const char* Title = Item.Title;
    // With no zero byte, the view covers all 500 bytes.
    const auto* End = std::find(Title, Title + sizeof Item.Title, '\0');
    return {Title, static_cast<std::size_t>(End - Title)};
}

namespace {

bool IsContinuationByte(char Byte) {
    return (static_cast<unsigned char>(Byte) & 0xC0) == 0x80;
}

// Longest prefix of Text of at most Limit bytes that does not end inside a UTF-8 sequence.
std::size_t Utf8PrefixLength(std::string_view Text, std::size_t Limit) {
    if (Text.size() <= Limit)
        return Text.size();
    std::size_t Length = Limit;
    // Text[Length] is the first byte cut off. If a three-byte character starts at byte 498 and
    // Limit is 499, Text[499] is a continuation byte, so Length drops to 498, where the lead byte
    // stops the loop.
    while (Length > 0 && IsContinuationByte(Text[Length]))
        --Length;
    return Length;
}

} // namespace

void SetTitle(TAlertItem& Item, std::string_view Text) {
    // Cut at an embedded zero, since a stored title ends at its first zero anyway.
    Text = Text.substr(0, std::min(Text.find('\0'), Text.size()));
    const std::size_t Length = Utf8PrefixLength(Text, MaxTitleBytes);
    std::memset(Item.Title, 0, sizeof Item.Title);
    std::memcpy(Item.Title, Text.data(), Length);
}

std::uint8_t AlertLevelOf(std::uint8_t Alert) {
    return std::clamp<std::uint8_t>(Alert, 1, 4);
}

std::string DetailURLOf(const TAlertItem& Item) {
    std::string URL(Item.IsVirus ? VirusDetailsURL : UpdateDetailsURL);
    URL += std::to_string(Item.ID);
    return URL;
}

} // namespace zz
