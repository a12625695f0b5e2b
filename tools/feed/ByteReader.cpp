/*
 * Reads fixed-size values from a byte view by consuming them through Take, which throws
 * MalformedMessage before moving Pos when too few bytes remain, so a failed read leaves the
 * position where it was.
 */
#include "feed/ByteReader.h"

namespace zz {

std::string_view ByteReader::Take(std::size_t Count) {
    if (Count > Remaining())
        throw MalformedMessage("message ends early");
    const std::string_view Part = Data.substr(Pos, Count);
    Pos += Count;
    return Part;
}

std::uint64_t ByteReader::Little(std::size_t Count) {
    const std::string_view Bytes = Take(Count);
    std::uint64_t Value = 0;
    // Builds from the last byte down: bytes 34 12 give 0x1234.
    for (std::size_t I = Count; I-- > 0;)
        Value = (Value << 8) | static_cast<std::uint8_t>(Bytes[I]);
    return Value;
}

std::uint8_t ByteReader::U8() {
    return static_cast<std::uint8_t>(Little(1));
}

std::uint16_t ByteReader::U16() {
    return static_cast<std::uint16_t>(Little(2));
}

std::uint16_t ByteReader::U16BE() {
    // Big-endian, unlike the other readers: bytes 12 34 give 0x1234.
    const std::string_view Bytes = Take(2);
    return static_cast<std::uint16_t>((static_cast<std::uint8_t>(Bytes[0]) << 8) |
                                      static_cast<std::uint8_t>(Bytes[1]));
}

std::uint32_t ByteReader::U32() {
    return static_cast<std::uint32_t>(Little(4));
}

std::uint64_t ByteReader::U64() {
    return Little(8);
}

std::uint8_t ByteReader::Peek() const {
    if (AtEnd())
        throw MalformedMessage("message ends early");
    return static_cast<std::uint8_t>(Data[Pos]);
}

} // namespace zz
