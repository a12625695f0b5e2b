// Client messages built byte by byte from the wire layouts, independent of the server's
// own decoders, so that tests catch mistakes on either side.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zz::test {

std::string Ucs2(std::string_view Ascii);
// A password as LOGIN7 carries it: UCS-2, each byte's nibbles swapped, then XOR 0xA5.
std::string Scramble(std::string_view Ascii);

// FreeTDS's PRELOGIN (version 9.0, ENCRYPT_OFF unless told, instance "MSSQLServer", MARS off).
std::string PreloginPayload(std::uint8_t Encryption = 0x00);

struct LoginFields {
    std::string User = "zarevazura";
    std::string Password;
    std::string AppName;
    std::string Database;
    std::uint32_t TdsVersion = 0x74000004;
    std::uint32_t PacketSize = 4096;
};

std::string Login7Payload(const LoginFields& Fields);

// ALL_HEADERS with one transaction descriptor, as FreeTDS sends it.
std::string AllHeaders();

std::string BatchPayload(std::string_view Ascii);

// One RPC parameter, already encoded after its name and status.
struct RpcArg {
    std::string Name;
    std::uint8_t Status = 0;
    std::string TypeAndValue;
};

RpcArg IntArg(std::optional<std::int32_t> Value, std::uint8_t Status = 0, std::string Name = "");
RpcArg NTextArg(std::optional<std::string> Ascii);
RpcArg NVarCharArg(std::string_view Ascii, std::string Name = "");
// NVARCHAR(MAX) sent in chunks of the given size.
RpcArg PlpArg(std::string_view Ascii, std::size_t Chunk, std::string Name = "");

std::string RpcById(std::uint16_t ProcId, const std::vector<RpcArg>& Args);
std::string RpcByName(std::string_view Name, const std::vector<RpcArg>& Args);

// Packets of one message, client side.
std::string Packets(std::uint8_t Type, std::string_view Payload, std::size_t PacketSize = 4096);

} // namespace zz::test
