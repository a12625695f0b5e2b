/*
 * Decodes server token streams and packetised messages for the tests. A Cursor walks a byte view
 * with bounds-checked reads, little-endian integers and length-prefixed UTF-16 text. ScanTokens
 * reads one token byte at a time and dispatches on it, gathering DONE records, errors, column
 * lists, rows, return values, the login acknowledgement and environment changes into one Scanned
 * result. A ROW is decoded against the most recent COLMETADATA, so the two must arrive in that
 * order. Unpack is separate: it strips each 8-byte packet header and joins the payloads into the
 * message that ScanTokens then reads.
 */
#include "TokenScanner.h"

#include "feed/Ucs2.h"

#include <bit>
#include <stdexcept>

namespace zz::test {

namespace {

class Cursor {
public:
    explicit Cursor(std::string_view Bytes) : Data(Bytes) {}

    bool AtEnd() const { return Pos == Data.size(); }
    // Throws when fewer than N bytes remain. Comparing N with Data.size() - Pos cannot overflow,
    // because Pos never passes the end; Pos + N could.
    std::string_view Take(std::size_t N) {
        if (N > Data.size() - Pos)
            throw std::runtime_error("token stream ends early");
        const std::string_view Part = Data.substr(Pos, N);
        Pos += N;
        return Part;
    }
    // The loop runs from the last byte back to the first, so the first byte ends up least
    // significant. For example, the bytes 34 12 give 0x1234.
    std::uint64_t Little(std::size_t N) {
        const std::string_view B = Take(N);
        std::uint64_t V = 0;
        for (std::size_t I = N; I-- > 0;)
            V = (V << 8) | static_cast<std::uint8_t>(B[I]);
        return V;
    }
    std::uint8_t U8() { return static_cast<std::uint8_t>(Little(1)); }
    std::uint16_t U16() { return static_cast<std::uint16_t>(Little(2)); }
    std::uint32_t U32() { return static_cast<std::uint32_t>(Little(4)); }
    // The prefix counts UTF-16 code units, so the byte count is doubled: a U8 prefix of 3 takes 6
    // bytes. UsText does the same with a U16 prefix.
    std::string BText() { return Utf16ToUtf8(Take(std::size_t{U8()} * 2)); }
    std::string UsText() { return Utf16ToUtf8(Take(std::size_t{U16()} * 2)); }

private:
    std::string_view Data;
    std::size_t Pos = 0;
};

// NVARCHAR(MAX): a total length (all ones for NULL), then chunks up to an empty one.
Value ReadChunked(Cursor& C) {
    // Apart from the all-ones NULL marker, the total length is read and ignored. A zero-length
    // chunk ends the loop. The joined bytes are converted once, so a character split across two
    // chunks still decodes.
    if (C.Little(8) == ~std::uint64_t{0})
        return std::monostate{};
    std::string Utf16;
    while (const std::uint32_t Chunk = C.U32())
        Utf16 += C.Take(Chunk);
    return Utf16ToUtf8(Utf16);
}

// The MaxLength test for 0xE7 must come first, or the chunked layout would be read as a
// U16-prefixed one. Any other type has a U8 length, where 0 means NULL. Type 0x6D is bit-cast to
// double. A 4-byte value is sign-extended through int32, so FF FF FF FF gives -1, not 4294967295.
Value ReadValue(Cursor& C, const ScannedColumn& Column) {
    if (Column.Type == 0xE7 && Column.MaxLength == 0xFFFF)
        return ReadChunked(C);
    if (Column.Type == 0xE7) {
        const std::uint16_t Length = C.U16();
        if (Length == 0xFFFF)
            return std::monostate{};
        return Utf16ToUtf8(C.Take(Length));
    }
    const std::uint8_t Length = C.U8();
    if (Length == 0)
        return std::monostate{};
    const std::uint64_t Bits = C.Little(Length);
    if (Column.Type == 0x6D)
        return std::bit_cast<double>(Bits);
    if (Length == 4)
        return std::int64_t{static_cast<std::int32_t>(Bits)};
    return static_cast<std::int64_t>(Bits);
}

} // namespace

Scanned ScanTokens(std::string_view Stream) {
    Scanned Out;
    Cursor C(Stream);
    while (!C.AtEnd()) {
        // Each token byte is recorded in order before its body is read.
        const std::uint8_t Token = C.U8();
        Out.Tokens.push_back(Token);
        switch (Token) {
        case 0xE3: { // ENVCHANGE
            // The body is cut out by its U16 length, so whatever is left unread in it is skipped.
            // Type 7 keeps raw bytes under a U8 length, and other types read B-text. A later
            // change of the same type overwrites the earlier one.
            Cursor Body(C.Take(C.U16()));
            const std::uint8_t Type = Body.U8();
            Out.EnvChanges[Type] = Type == 7 ? std::string(Body.Take(Body.U8())) : Body.BText();
            break;
        }
        case 0xAD: { // LOGINACK
            // After one skipped byte, the four bytes are read big-endian, unlike Little. The bytes
            // 01 02 03 04 give 0x01020304.
            Cursor Body(C.Take(C.U16()));
            Body.U8();
            const std::string_view V = Body.Take(4);
            Out.LoginAckVersion = 0;
            for (char B : V)
                *Out.LoginAckVersion = (*Out.LoginAckVersion << 8) | static_cast<std::uint8_t>(B);
            break;
        }
        case 0xAA:   // ERROR
        case 0xAB: { // INFO
            // ERROR and INFO share one layout. Only ERROR is stored in Errors; INFO appears only
            // in Tokens.
            Cursor Body(C.Take(C.U16()));
            ScannedError E;
            E.Number = static_cast<std::int32_t>(Body.U32());
            Body.U8();
            E.Class = Body.U8();
            E.Message = Body.UsText();
            if (Token == 0xAA)
                Out.Errors.push_back(E);
            break;
        }
        case 0x81: { // COLMETADATA
            // A U16 count of columns. For each column: a skipped U32, flags whose low bit means
            // nullable, the type byte, type-specific lengths, then a B-text name. Any other type
            // throws, because ReadValue decodes only these three. Each set is kept, not merged.
            std::vector<ScannedColumn> Columns(C.U16());
            for (ScannedColumn& Col : Columns) {
                C.U32();
                Col.Nullable = (C.U16() & 1) != 0;
                Col.Type = C.U8();
                if (Col.Type == 0xE7) {
                    Col.MaxLength = C.U16();
                    C.Take(5);
                } else if (Col.Type == 0x26 || Col.Type == 0x6D) {
                    Col.MaxLength = C.U8();
                } else {
                    throw std::runtime_error("unexpected column type");
                }
                Col.Name = C.BText();
            }
            Out.Metadata.push_back(Columns);
            break;
        }
        case 0xD1: { // ROW
            // The newest column list decides how many values a row holds and how each is read.
            if (Out.Metadata.empty())
                throw std::runtime_error("ROW without COLMETADATA");
            Row R;
            for (const ScannedColumn& Col : Out.Metadata.back())
                R.push_back(ReadValue(C, Col));
            Out.Rows.push_back(R);
            break;
        }
        case 0xFD:
        case 0xFE:
        case 0xFF:
            // The three reads happen in the written order, because the elements of a braced
            // initializer list are evaluated left to right.
            Out.Dones.push_back({Token, C.U16(), C.U16(), C.Little(8)});
            break;
        case 0x79: // RETURNSTATUS
            C.U32();
            break;
        case 0xAC: { // RETURNVALUE
            // Skips a U16, a B-text, a byte, a U32 and a U16. Only type 0x26 is accepted. A zero
            // length gives nullopt; any other length reads a U32.
            C.U16();
            C.BText();
            C.U8();
            C.U32();
            C.U16();
            if (C.U8() != 0x26)
                throw std::runtime_error("unexpected return value type");
            C.U8();
            const std::uint8_t Length = C.U8();
            Out.ReturnValues.push_back(Length ? std::optional(static_cast<std::int32_t>(C.U32()))
                                              : std::nullopt);
            break;
        }
        default:
            throw std::runtime_error("unknown token " + std::to_string(Token));
        }
    }
    return Out;
}

// Each packet's byte 0 must be 0x04. Bytes 2-3 hold its big-endian length, header included, which
// must lie between 8 and PacketSize. Bit 0 of byte 1 must be set on the final packet and only
// there. For example, packets of 4096 and 100 bytes yield 4088 + 92 = 4180 bytes. Empty input
// returns an empty string.
std::string Unpack(std::string_view Packets, std::size_t PacketSize) {
    std::string Message;
    std::size_t Pos = 0;
    while (Pos < Packets.size()) {
        if (Packets.size() - Pos < 8 || Packets[Pos] != '\x04')
            throw std::runtime_error("bad packet header");
        const std::size_t Length = (static_cast<std::uint8_t>(Packets[Pos + 2]) << 8) |
                                   static_cast<std::uint8_t>(Packets[Pos + 3]);
        if (Length > PacketSize || Length < 8 || Pos + Length > Packets.size())
            throw std::runtime_error("bad packet length");
        const bool Last = (Packets[Pos + 1] & 1) != 0;
        Message.append(Packets.substr(Pos + 8, Length - 8));
        Pos += Length;
        if (Last != (Pos == Packets.size()))
            throw std::runtime_error("end-of-message flag misplaced");
    }
    return Message;
}

} // namespace zz::test
