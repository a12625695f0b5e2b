/*
 * Parses a TDS RPC request into a list of calls. ParseRpc skips ALL_HEADERS and reads calls, each
 * after the first following one separator byte. ReadCall identifies the procedure by numeric ID or
 * by name against five known ones, then reads parameters until a separator or the end.
 * ReadParamValue decodes each parameter's type info and value into a Value, with std::monostate
 * for NULL.
 */
#include "feed/TdsRpc.h"

#include "feed/ByteReader.h"
#include "feed/SameName.h"
#include "feed/TdsPackets.h"
#include "feed/Ucs2.h"

#include <algorithm>
#include <array>
#include <utility>

namespace zz {

namespace {

// A name length equal to this means a 16-bit procedure ID follows instead of a name.
constexpr std::uint16_t ProcByID = 0xFFFF;
constexpr std::uint8_t BatchSeparator = 0xFF;
constexpr std::uint8_t OldBatchSeparator = 0x80;
constexpr std::uint8_t NoExecSeparator = 0xFE;

constexpr std::array<std::pair<std::uint16_t, RpcProc>, 5> ProcIDs{{
    {10, RpcProc::ExecuteSql},
    {11, RpcProc::Prepare},
    {12, RpcProc::Execute},
    {13, RpcProc::PrepExec},
    {15, RpcProc::Unprepare},
}};

constexpr std::array<std::pair<std::string_view, RpcProc>, 5> ProcNames{{
    {"sp_executesql", RpcProc::ExecuteSql},
    {"sp_prepare", RpcProc::Prepare},
    {"sp_execute", RpcProc::Execute},
    {"sp_prepexec", RpcProc::PrepExec},
    {"sp_unprepare", RpcProc::Unprepare},
}};

std::string BText(ByteReader& Reader) {
    // A one-byte character count followed by UTF-16 code units, so names hold at most 255
    // characters.
    const std::size_t Chars = Reader.U8();
    return Utf16ToUtf8(Reader.Take(Chars * 2));
}

std::int64_t SignedLittle(std::string_view Bytes) {
    std::uint64_t Value = 0;
    // The bytes are little-endian, so the value is built from the last byte down.
    for (std::size_t I = Bytes.size(); I-- > 0;)
        Value = (Value << 8) | static_cast<std::uint8_t>(Bytes[I]);
    const unsigned Bits = static_cast<unsigned>(Bytes.size() * 8);
    // Sign extension: two bytes FE FF give 0xFFFE, bit 15 is set, and filling the upper bits
    // yields -2. Eight bytes need no extension.
    if (Bits < 64 && (Value >> (Bits - 1)) != 0)
        Value |= ~std::uint64_t{0} << Bits;
    return static_cast<std::int64_t>(Value);
}

Value IntegerValue(std::string_view Bytes) {
    // Empty data is NULL, which is what INTN sends with length 0.
    if (Bytes.empty())
        return std::monostate{};
    if (Bytes.size() != 1 && Bytes.size() != 2 && Bytes.size() != 4 && Bytes.size() != 8)
        throw MalformedMessage("bad integer length");
    // TINYINT is the one unsigned integer type.
    if (Bytes.size() == 1)
        return std::int64_t{static_cast<std::uint8_t>(Bytes[0])};
    return SignedLittle(Bytes);
}

Value TextValue(std::string_view Bytes, bool Wide) {
    return Wide ? Utf16ToUtf8(Bytes) : std::string(Bytes);
}

// A (MAX) value in chunks: total length, then chunks of 32-bit length up to a zero one.
std::string PartiallyLengthPrefixed(ByteReader& Reader, bool& Null) {
    const std::uint64_t Total = Reader.U64();
    // A total length of all ones marks a NULL value, and no chunks follow it.
    Null = Total == ~std::uint64_t{0};
    std::string Data;
    if (Null)
        return Data;
    for (std::uint32_t Chunk = Reader.U32(); Chunk != 0; Chunk = Reader.U32()) {
        Data.append(Reader.Take(Chunk));
        // Checked after each chunk, so a value stops growing just past MaxMessage.
        if (Data.size() > TdsPacket::MaxMessage)
            throw MalformedMessage("parameter too large");
    }
    return Data;
}

Value ReadParamValue(ByteReader& Reader) {
    const std::uint8_t Type = Reader.U8();
    switch (Type) {
    case 0x1F: // NULLTYPE
        return std::monostate{};
    case 0x30: // INT1
        return IntegerValue(Reader.Take(1));
    case 0x34: // INT2
        return IntegerValue(Reader.Take(2));
    case 0x38: // INT4
        return IntegerValue(Reader.Take(4));
    case 0x7F: // INT8
        return IntegerValue(Reader.Take(8));
    case 0x26: { // INTN
        // INTN's maximum-length byte is skipped; the actual length byte that follows decides the
        // size, and 0 means NULL.
        Reader.U8();
        return IntegerValue(Reader.Take(Reader.U8()));
    }
    case 0xA7:   // BIGVARCHAR
    case 0xAF:   // BIGCHAR
    case 0xE7:   // NVARCHAR
    case 0xEF: { // NCHAR
        const bool Wide = Type == 0xE7 || Type == 0xEF;
        const std::uint16_t MaxLength = Reader.U16();
        Reader.Skip(5); // collation
        // A maximum length of 0xFFFF marks a (MAX) type sent in chunks. Otherwise a 16-bit length
        // follows, in which 0xFFFF means NULL.
        if (MaxLength == 0xFFFF) {
            bool Null = false;
            const std::string Data = PartiallyLengthPrefixed(Reader, Null);
            return Null ? Value{} : TextValue(Data, Wide);
        }
        const std::uint16_t Length = Reader.U16();
        return Length == 0xFFFF ? Value{} : TextValue(Reader.Take(Length), Wide);
    }
    case 0x23:   // TEXT
    case 0x63: { // NTEXT
        // The 32-bit maximum length is read and discarded. A value length of 0xFFFFFFFF means
        // NULL.
        Reader.U32();
        Reader.Skip(5); // collation
        const std::uint32_t Length = Reader.U32();
        return Length == 0xFFFFFFFF ? Value{} : TextValue(Reader.Take(Length), Type == 0x63);
    }
    default:
        throw MalformedMessage("unsupported parameter type");
    }
}

RpcCall ReadCall(ByteReader& Reader) {
    RpcCall Call;
    const std::uint16_t NameLength = Reader.U16();
    if (NameLength == ProcByID) {
        const std::uint16_t ID = Reader.U16();
        const auto Known =
            std::ranges::find(ProcIDs, ID, &std::pair<std::uint16_t, RpcProc>::first);
        if (Known != ProcIDs.end()) {
            Call.Proc = Known->second;
            // Every procedure in ProcIDs also appears in ProcNames, so this find never reaches the
            // end.
            Call.Name = std::ranges::find(ProcNames, Call.Proc,
                                          &std::pair<std::string_view, RpcProc>::second)
                            ->first;
        } else {
            // An unknown ID keeps the default Proc and gets a name such as "procedure 14".
            Call.Name = "procedure " + std::to_string(ID);
        }
    } else {
        Call.Name = Utf16ToUtf8(Reader.Take(std::size_t{NameLength} * 2));
        // The name is kept as sent. Proc is set only when SameName matches one of the five known
        // names.
        for (const auto& [Name, Proc] : ProcNames)
            if (SameName(Name, Call.Name))
                Call.Proc = Proc;
    }
    Reader.U16(); // option flags
    // Parameters run until the end of the payload or any of the three separator bytes.
    while (!Reader.AtEnd() && Reader.Peek() != BatchSeparator &&
           Reader.Peek() != OldBatchSeparator && Reader.Peek() != NoExecSeparator) {
        RpcParam Param;
        Param.Name = BText(Reader);
        Param.Status = Reader.U8();
        Param.Data = ReadParamValue(Reader);
        Call.Params.push_back(std::move(Param));
    }
    return Call;
}

} // namespace

std::vector<RpcCall> ParseRpc(std::string_view Payload) {
    ByteReader Reader(SkipAllHeaders(Payload));
    std::vector<RpcCall> Calls;
    // A request always yields at least one call. Each later call follows exactly one separator
    // byte, whichever of the three it is.
    Calls.push_back(ReadCall(Reader));
    while (!Reader.AtEnd()) {
        Reader.U8(); // separator
        Calls.push_back(ReadCall(Reader));
    }
    return Calls;
}

} // namespace zz
