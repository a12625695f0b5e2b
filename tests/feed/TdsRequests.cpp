/*
 * Encodes client-side TDS messages byte by byte. Little-endian integer writers and an
 * ASCII-to-UCS-2 widener feed the PRELOGIN, LOGIN7, SQL batch and RPC builders, and Packets then
 * frames any payload into client packets. An RPC request is AllHeaders, then a procedure id or
 * name and option flags, then each RpcArg as its name, its status and its pre-encoded type and
 * value.
 */
#include "TdsRequests.h"

#include <algorithm>
#include <optional>

namespace zz::test {

namespace {

// Little-endian: low byte first. U32 is built from two U16 writes in the same order.
void U16(std::string& Out, std::uint16_t V) {
    Out += static_cast<char>(V & 0xFF);
    Out += static_cast<char>(V >> 8);
}

void U32(std::string& Out, std::uint32_t V) {
    U16(Out, V & 0xFFFF);
    U16(Out, V >> 16);
}

// The same 5 collation bytes follow the type of every NTEXT and NVARCHAR argument built here.
const std::string Collation("\x09\x04\xd0\x00\x34", 5);

// One count byte of characters, then the UCS-2 text. An empty name is a single zero byte.
std::string NameOf(std::string_view Name) {
    std::string Out(1, static_cast<char>(Name.size()));
    return Out + Ucs2(Name);
}

std::string Params(const std::vector<RpcArg>& Args) {
    std::string Out;
    for (const RpcArg& A : Args)
        Out += NameOf(A.Name) + static_cast<char>(A.Status) + A.TypeAndValue;
    return Out;
}

} // namespace

// Every byte of the UCS-2 text is scrambled, zero high bytes included, so each becomes 0xA5.
std::string Scramble(std::string_view Ascii) {
    std::string Out = Ucs2(Ascii);
    for (char& C : Out) {
        const auto B = static_cast<std::uint8_t>(C);
        C = static_cast<char>(static_cast<std::uint8_t>(((B << 4) | (B >> 4)) ^ 0xA5));
    }
    return Out;
}

// Appends a zero high byte after each character, which is correct only for ASCII input.
std::string Ucs2(std::string_view Ascii) {
    std::string Out;
    for (char C : Ascii)
        Out += C, Out += '\0';
    return Out;
}

std::string PreloginPayload(std::uint8_t Encryption) {
    static const char Bytes[] =
        "\x00\x00\x1a\x00\x06\x01\x00\x20\x00\x01\x02\x00\x21\x00\x0c\x03\x00\x2d\x00\x04"
        "\x04\x00\x31\x00\x01\xff\x09\x00\x00\x00\x00\x00\x00MSSQLServer\x00\x39\x30\x00\x00"
        "\x00";
    // sizeof - 1 drops the literal's terminator. The explicit length keeps the embedded zero
    // bytes.
    std::string Payload(Bytes, sizeof Bytes - 1);
    // Only the byte at 0x20 varies between calls; the rest of the message is fixed.
    Payload[0x20] = static_cast<char>(Encryption);
    return Payload;
}

std::string Login7Payload(const LoginFields& F) {
    // The fixed part ends at byte 94. Each text's offset is counted from the payload start, so
    // text i starts at 94 plus the text bytes written before it.
    constexpr std::size_t Fixed = 94;
    // The order must match the offset/length pairs in the fixed part. The second value is a length
    // in characters, not bytes: hostname, user, password, app, server, extension, client
    // interface, language, database.
    const std::vector<std::pair<std::string, std::size_t>> Texts{
        {Ucs2("vm"), 2},
        {Ucs2(F.User), F.User.size()},
        {Scramble(F.Password), F.Password.size()},
        {Ucs2(F.AppName), F.AppName.size()},
        {Ucs2("127.0.0.1"), 9},
        {"", 0}, // extension
        {Ucs2("TDS-Library"), 11},
        {Ucs2("us_english"), 10},
        {Ucs2(F.Database), F.Database.size()},
    };
    std::string Head, Data;
    U32(Head, 0); // length, patched below
    U32(Head, F.TdsVersion);
    U32(Head, F.PacketSize);
    U32(Head, 0xf8f28306);
    U32(Head, 4242);
    U32(Head, 0);
    Head += '\xe0', Head += '\x03', Head += '\x00', Head += '\x00';
    U32(Head, static_cast<std::uint32_t>(-120));
    U32(Head, 0x0436);
    for (const auto& [Text, Chars] : Texts) {
        // The offset is taken before the text is appended, so it points at this text's first byte.
        U16(Head, static_cast<std::uint16_t>(Fixed + Data.size()));
        U16(Head, static_cast<std::uint16_t>(Chars));
        Data += Text;
    }
    Head += std::string(6, '\0');                                             // client ID
    // These empty entries still point at the end of the data, keeping every offset inside the
    // message.
    U16(Head, static_cast<std::uint16_t>(Fixed + Data.size())), U16(Head, 0); // SSPI
    U16(Head, static_cast<std::uint16_t>(Fixed + Data.size())), U16(Head, 0); // attach file
    U16(Head, static_cast<std::uint16_t>(Fixed + Data.size())), U16(Head, 0); // new password
    U32(Head, 0);                                                             // SSPI long
    std::string Out = Head + Data;
    const auto Length = static_cast<std::uint32_t>(Out.size());
    // Patches the little-endian total length into the first four bytes once the size is known.
    for (int I = 0; I < 4; ++I)
        Out[static_cast<std::size_t>(I)] = static_cast<char>(Length >> (8 * I));
    return Out;
}

std::string AllHeaders() {
    return std::string("\x16\x00\x00\x00\x12\x00\x00\x00\x02\x00\x00\x00\x00\x00\x00\x00"
                       "\x00\x00\x01\x00\x00\x00",
                       22);
}

// A SQL batch is ALL_HEADERS followed by the UCS-2 statement text.
std::string BatchPayload(std::string_view Ascii) {
    return AllHeaders() + Ucs2(Ascii);
}

// INTN type with maximum length 4, followed by an actual length of 4 and the little-endian value.
// A null is an actual length of 0.
RpcArg IntArg(std::optional<std::int32_t> Value, std::uint8_t Status, std::string Name) {
    std::string Out("\x26\x04", 2);
    if (Value) {
        Out += '\x04';
        U32(Out, static_cast<std::uint32_t>(*Value));
    } else {
        Out += '\0';
    }
    return {std::move(Name), Status, Out};
}

// NTEXT declares its maximum length from the text size, then the collation, then the actual byte
// length. A null declares 0 and sends 0xFFFFFFFF with no text. The name is always empty.
RpcArg NTextArg(std::optional<std::string> Ascii) {
    std::string Out("\x63", 1);
    const std::string Text = Ascii ? Ucs2(*Ascii) : "";
    U32(Out, static_cast<std::uint32_t>(Text.size()));
    Out += Collation;
    U32(Out, Ascii ? static_cast<std::uint32_t>(Text.size()) : 0xFFFFFFFF);
    return {"", 0, Out + Text};
}

// NVARCHAR declares a byte maximum of at least 2, so an empty string still declares 2, then the
// collation, the actual byte length and the text.
RpcArg NVarCharArg(std::string_view Ascii, std::string Name) {
    const std::string Text = Ucs2(Ascii);
    std::string Out("\xe7", 1);
    U16(Out, static_cast<std::uint16_t>(std::max<std::size_t>(Text.size(), 2)));
    Out += Collation;
    U16(Out, static_cast<std::uint16_t>(Text.size()));
    return {std::move(Name), 0, Out + Text};
}

// A maximum of 0xFFFF marks NVARCHAR(MAX). Chunk counts bytes of UCS-2, so an odd size such as 7
// splits characters across chunks. Each chunk has a 4-byte length, and a zero length ends the
// value; empty text sends only that terminator.
RpcArg PlpArg(std::string_view Ascii, std::size_t Chunk, std::string Name) {
    const std::string Text = Ucs2(Ascii);
    std::string Out("\xe7\xff\xff", 3);
    Out += Collation;
    Out += std::string("\xfe\xff\xff\xff\xff\xff\xff\xff", 8); // unknown total length
    for (std::size_t Pos = 0; Pos < Text.size(); Pos += Chunk) {
        const std::string Part = Text.substr(Pos, Chunk);
        U32(Out, static_cast<std::uint32_t>(Part.size()));
        Out += Part;
    }
    U32(Out, 0);
    return {std::move(Name), 0, Out};
}

std::string RpcById(std::uint16_t ProcId, const std::vector<RpcArg>& Args) {
    std::string Out = AllHeaders();
    // 0xFFFF in the name-length field says a procedure id follows, then option flags 0.
    U16(Out, 0xFFFF), U16(Out, ProcId), U16(Out, 0);
    return Out + Params(Args);
}

std::string RpcByName(std::string_view Name, const std::vector<RpcArg>& Args) {
    std::string Out = AllHeaders();
    // The name length is in characters, followed by the UCS-2 name and option flags 0.
    U16(Out, static_cast<std::uint16_t>(Name.size()));
    Out += Ucs2(Name);
    U16(Out, 0);
    return Out + Params(Args);
}

// Each packet carries up to PacketSize - 8 payload bytes with SPID 0. For example, 5000 bytes at
// 4096 go as 4088 then 912. The do-while yields one header-only packet for an empty payload. Only
// the last packet sets status 1, and ids count up from 1 in a byte.
std::string Packets(std::uint8_t Type, std::string_view Payload, std::size_t PacketSize) {
    std::string Out;
    std::size_t Pos = 0;
    std::uint8_t Id = 1;
    do {
        const std::size_t Size = std::min(PacketSize - 8, Payload.size() - Pos);
        const bool Last = Pos + Size == Payload.size();
        const std::size_t Length = Size + 8;
        Out += static_cast<char>(Type);
        Out += static_cast<char>(Last ? 1 : 0);
        Out += static_cast<char>(Length >> 8);
        Out += static_cast<char>(Length & 0xFF);
        Out += '\0', Out += '\0';
        Out += static_cast<char>(Id++);
        Out += '\0';
        Out += Payload.substr(Pos, Size);
        Pos += Size;
    } while (Pos < Payload.size());
    return Out;
}

} // namespace zz::test
