/*
 * Writes the server's TDS token stream into one byte string: every integer little-endian except
 * the version in LOGINACK, every text re-encoded as UTF-16. Tokens with a 16-bit length are
 * written through Sized, which reserves the length and fills it in afterward. Row values are
 * coerced to the type their column declared in ColMetadata, so ColMetadata and RowData must be
 * given the same Column list. Done keeps the offset of the last DONE status so that writing the
 * next one can set DONE_MORE on it.
 */
#include "feed/TdsTokens.h"

#include "feed/Ucs2.h"

#include <bit>
#include <charconv>

namespace zz {

namespace {

constexpr std::uint8_t TokenEnvChange = 0xE3;
constexpr std::uint8_t TokenLoginAck = 0xAD;
constexpr std::uint8_t TokenError = 0xAA;
constexpr std::uint8_t TokenColMetadata = 0x81;
constexpr std::uint8_t TokenRow = 0xD1;
constexpr std::uint8_t TokenReturnStatus = 0x79;
constexpr std::uint8_t TokenReturnValue = 0xAC;

constexpr std::uint8_t TypeIntN = 0x26;
constexpr std::uint8_t TypeFltN = 0x6D;
constexpr std::uint8_t TypeNVarChar = 0xE7;

constexpr std::uint8_t EnvCollation = 7;
constexpr char Collation[] = {0x09, 0x04, '\xd0', 0x00, 0x34};

// NVARCHAR(MAX) is declared by this length; its values go as a total length, then chunks
// each led by its own length, then an empty chunk.
constexpr std::uint16_t MaxLength = 0xFFFF;
// A PLP total length of all ones marks a NULL NVARCHAR(MAX) value.
constexpr std::uint64_t PlpNull = ~std::uint64_t{0};

constexpr std::uint16_t FlagNullable = 0x0001;
constexpr std::uint8_t ReturnValueByRef = 0x01;

constexpr std::string_view ServerName = "zozuzizu-feed";
constexpr std::string_view ProgramName = "zozuzizu-feed";

// Values are sent in their column's type whatever SQLite stored, so that a row never
// contradicts the metadata it follows.
std::int64_t AsInteger(const Value& V) {
    if (const auto* D = std::get_if<double>(&V))
        return static_cast<std::int64_t>(*D);
    if (const auto* S = std::get_if<std::string>(&V)) {
        std::int64_t I = 0;
        std::from_chars(S->data(), S->data() + S->size(), I);
        return I;
    }
    return std::get<std::int64_t>(V);
}

// Text that does not start with a number gives 0.0.
double AsFloat(const Value& V) {
    if (const auto* I = std::get_if<std::int64_t>(&V))
        return static_cast<double>(*I);
    if (const auto* S = std::get_if<std::string>(&V)) {
        double D = 0;
        std::from_chars(S->data(), S->data() + S->size(), D);
        return D;
    }
    return std::get<double>(V);
}

// Numbers are written in the shortest form to_chars produces for them.
std::string AsText(const Value& V) {
    char Digits[32];
    if (const auto* I = std::get_if<std::int64_t>(&V))
        return std::string(Digits, std::to_chars(Digits, Digits + sizeof Digits, *I).ptr);
    if (const auto* D = std::get_if<double>(&V))
        return std::string(Digits, std::to_chars(Digits, Digits + sizeof Digits, *D).ptr);
    return std::get<std::string>(V);
}

} // namespace

void TokenWriter::U16(std::uint16_t V) {
    U8(V & 0xFF);
    U8(V >> 8);
}

void TokenWriter::U32(std::uint32_t V) {
    U16(V & 0xFFFF);
    U16(V >> 16);
}

void TokenWriter::U64(std::uint64_t V) {
    U32(V & 0xFFFFFFFF);
    U32(V >> 32);
}

// The count is in UTF-16 units, half the byte size, and the text is cut to 255 of them so the
// count fits one byte.
void TokenWriter::BText(std::string_view Utf8) {
    const std::string Text = Utf8ToUtf16(Utf8, 255);
    U8(static_cast<std::uint8_t>(Text.size() / 2));
    Out += Text;
}

void TokenWriter::UsText(std::string_view Utf8) {
    const std::string Text = Utf8ToUtf16(Utf8, 0xFFFF);
    U16(static_cast<std::uint16_t>(Text.size() / 2));
    Out += Text;
}

// Reserves two bytes for the length and patches them once the body is written; the length excludes
// the token byte and itself. EnvChange of type 1 with new value "a" and an empty old value gives 1
// + (1 + 2) + (1 + 0) = 5.
template <typename Body> void TokenWriter::Sized(std::uint8_t Token, Body&& Write) {
    U8(Token);
    const std::size_t LengthAt = Out.size();
    U16(0);
    Write();
    const std::size_t Length = Out.size() - LengthAt - 2;
    Out[LengthAt] = static_cast<char>(Length & 0xFF);
    Out[LengthAt + 1] = static_cast<char>(Length >> 8);
}

void TokenWriter::EnvChange(std::uint8_t Type, std::string_view NewValue,
                            std::string_view OldValue) {
    Sized(TokenEnvChange, [&] {
        U8(Type);
        BText(NewValue);
        BText(OldValue);
    });
}

void TokenWriter::EnvChangeCollation() {
    Sized(TokenEnvChange, [&] {
        U8(EnvCollation);
        U8(sizeof Collation);
        Out.append(Collation, sizeof Collation);
        // A zero-length old value follows the new collation.
        U8(0);
    });
}

void TokenWriter::LoginAck(std::uint32_t TdsVersion) {
    Sized(TokenLoginAck, [&] {
        U8(1);                                       // T-SQL interface
        for (int Shift = 24; Shift >= 0; Shift -= 8) // big-endian here, unlike the rest
            U8(static_cast<std::uint8_t>(TdsVersion >> Shift));
        BText(ProgramName);
        U8(1), U8(0), U8(0), U8(0); // program version 1.0.0
    });
}

void TokenWriter::Error(std::int32_t Number, std::uint8_t Class, std::string_view Message) {
    Sized(TokenError, [&] {
        U32(static_cast<std::uint32_t>(Number));
        U8(1); // state
        U8(Class);
        UsText(Message);
        BText(ServerName);
        BText("");
        U32(1); // line
    });
}

void TokenWriter::ColMetadata(const std::vector<Column>& Columns) {
    U8(TokenColMetadata);
    U16(static_cast<std::uint16_t>(Columns.size()));
    for (const Column& C : Columns) {
        U32(0); // user type
        U16(C.Nullable ? FlagNullable : 0);
        switch (C.Type) {
        case ColumnType::BigInt:
            U8(TypeIntN), U8(8);
            break;
        case ColumnType::Int:
            U8(TypeIntN), U8(4);
            break;
        case ColumnType::Float:
            U8(TypeFltN), U8(8);
            break;
        case ColumnType::NVarChar:
            U8(TypeNVarChar);
            // The declared maximum is in bytes, two per character.
            U16(MaxNVarCharChars * 2);
            Out.append(Collation, sizeof Collation);
            break;
        case ColumnType::NVarCharMax:
            U8(TypeNVarChar);
            U16(MaxLength);
            Out.append(Collation, sizeof Collation);
            break;
        }
        BText(C.Name);
    }
}

void TokenWriter::RowData(const std::vector<Column>& Columns, const Row& Values) {
    U8(TokenRow);
    for (std::size_t I = 0; I < Columns.size(); ++I) {
        // Values must hold at least as many entries as Columns; extra entries are ignored.
        const Value& V = Values[I];
        const bool Null = std::holds_alternative<std::monostate>(V);
        switch (Columns[I].Type) {
        case ColumnType::BigInt:
            if (Null)
                U8(0);
            else
                U8(8), U64(static_cast<std::uint64_t>(AsInteger(V)));
            break;
        case ColumnType::Int:
            if (Null)
                U8(0);
            else
                U8(4), U32(static_cast<std::uint32_t>(AsInteger(V)));
            break;
        case ColumnType::Float:
            if (Null)
                U8(0);
            else
                U8(8), U64(std::bit_cast<std::uint64_t>(AsFloat(V)));
            break;
        case ColumnType::NVarChar:
            if (Null) {
                // A NULL in a NVARCHAR column is a length of all ones, not 0, which is an empty
                // string.
                U16(0xFFFF);
            } else {
                // Text is cut to 4000 characters, and the length is written in bytes.
                const std::string Text = Utf8ToUtf16(AsText(V), MaxNVarCharChars);
                U16(static_cast<std::uint16_t>(Text.size()));
                Out += Text;
            }
            break;
        case ColumnType::NVarCharMax:
            if (Null) {
                U64(PlpNull);
            } else {
                const std::string Text = Utf8ToUtf16(AsText(V));
                // Sent as the total length, one chunk with the whole text, then a zero chunk; "ab"
                // gives total 4, chunk length 4, four bytes, then 0, while an empty text sends
                // only the total 0 and the terminator.
                U64(Text.size());
                if (!Text.empty()) {
                    U32(static_cast<std::uint32_t>(Text.size()));
                    Out += Text;
                }
                U32(0);
            }
            break;
        }
    }
}

void TokenWriter::Done(std::uint8_t Token, std::uint16_t Status, std::uint16_t Command,
                       std::uint64_t RowCount) {
    // More is the low bit of the status, the first byte in little-endian order, so setting it in
    // that one byte marks the previous DONE as followed.
    if (LastDoneStatus)
        Out[*LastDoneStatus] = static_cast<char>(Out[*LastDoneStatus] | TdsDone::More);
    U8(Token);
    LastDoneStatus = Out.size();
    // The new DONE never carries More itself; it gets it only if another DONE is written after it.
    U16(Status & ~TdsDone::More);
    U16(Command);
    U64(RowCount);
}

void TokenWriter::ReturnStatus(std::int32_t Status) {
    U8(TokenReturnStatus);
    U32(static_cast<std::uint32_t>(Status));
}

void TokenWriter::ReturnValue(std::uint16_t Ordinal, std::string_view Name,
                              std::optional<std::int32_t> Value) {
    U8(TokenReturnValue);
    U16(Ordinal);
    BText(Name);
    U8(ReturnValueByRef);
    U32(0); // user type
    U16(FlagNullable);
    U8(TypeIntN), U8(4);
    // An empty value goes out as length 0, a NULL int.
    if (Value)
        U8(4), U32(static_cast<std::uint32_t>(*Value));
    else
        U8(0);
}

} // namespace zz
