// Bounds-checked reading of little-endian request bytes. Any read past the end means the
// client sent a malformed message, which ends that connection.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string_view>

namespace zz {

class MalformedMessage : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class ByteReader {
public:
    explicit ByteReader(std::string_view Bytes) : Data(Bytes) {}

    std::uint8_t U8();
    std::uint16_t U16();
    std::uint16_t U16BE();
    std::uint32_t U32();
    std::uint64_t U64();
    std::string_view Take(std::size_t Count);
    void Skip(std::size_t Count) { Take(Count); }
    // The next byte without consuming it.
    std::uint8_t Peek() const;

    std::size_t Position() const { return Pos; }
    std::size_t Remaining() const { return Data.size() - Pos; }
    bool AtEnd() const { return Pos == Data.size(); }

private:
    std::uint64_t Little(std::size_t Count);

    std::string_view Data;
    std::size_t Pos = 0;
};

} // namespace zz
