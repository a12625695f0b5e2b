// Decodes the server's token stream in tests, from the layouts of the wire notes.
#pragma once

#include "feed/TdsTokens.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zz::test {

struct ScannedDone {
    std::uint8_t Token = 0;
    std::uint16_t Status = 0;
    std::uint16_t Command = 0;
    std::uint64_t RowCount = 0;
};

struct ScannedError {
    std::int32_t Number = 0;
    std::uint8_t Class = 0;
    std::string Message;
};

struct ScannedColumn {
    std::string Name;
    std::uint8_t Type = 0;
    std::uint16_t MaxLength = 0;
    bool Nullable = false;
};

struct Scanned {
    std::vector<std::uint8_t> Tokens;
    std::vector<ScannedDone> Dones;
    std::vector<ScannedError> Errors;
    std::vector<std::vector<ScannedColumn>> Metadata;
    std::vector<Row> Rows;
    std::vector<std::optional<std::int32_t>> ReturnValues;
    std::optional<std::uint32_t> LoginAckVersion;
    std::map<std::uint8_t, std::string> EnvChanges;
};

// Throws std::runtime_error on an unknown token or a stream that ends inside a token.
Scanned ScanTokens(std::string_view Stream);

// Reassembles a server message from its packets; checks the headers on the way.
std::string Unpack(std::string_view Packets, std::size_t PacketSize = 4096);

} // namespace zz::test
