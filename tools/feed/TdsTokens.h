// Encoding of the server's token stream (TDS 7.2+ layouts).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace zz {

enum class ColumnType : std::uint8_t {
    BigInt,      // INTN(8)
    Int,         // INTN(4)
    Float,       // FLTN(8)
    NVarChar,    // NVARCHAR(4000)
    NVarCharMax, // NVARCHAR(MAX), sent in chunks (PLP)
};

struct Column {
    std::string Name;
    ColumnType Type = ColumnType::NVarChar;
    bool Nullable = false;
};

// NULL, an integer, a floating-point number or UTF-8 text.
using Value = std::variant<std::monostate, std::int64_t, double, std::string>;
using Row = std::vector<Value>;

namespace TdsDone {
inline constexpr std::uint8_t Done = 0xFD;
inline constexpr std::uint8_t DoneProc = 0xFE;
inline constexpr std::uint8_t DoneInProc = 0xFF;

inline constexpr std::uint16_t More = 0x0001;
inline constexpr std::uint16_t Error = 0x0002;
inline constexpr std::uint16_t Count = 0x0010;
inline constexpr std::uint16_t Attention = 0x0020;

inline constexpr std::uint16_t SelectCommand = 0xC1;
} // namespace TdsDone

namespace TdsEnv {
inline constexpr std::uint8_t Database = 1;
inline constexpr std::uint8_t PacketSize = 4;
} // namespace TdsEnv

// NVARCHAR columns are declared with this many characters; longer texts are cut to it.
inline constexpr std::size_t MaxNVarCharChars = 4000;

inline bool IsText(ColumnType Type) {
    return Type == ColumnType::NVarChar || Type == ColumnType::NVarCharMax;
}

// Builds one response message. Every DONE-type token gets DONE_MORE as soon as another one
// follows it, so only the last of a response lacks it: clients rely on that to know where a
// response ends.
class TokenWriter {
public:
    void EnvChange(std::uint8_t Type, std::string_view NewValue, std::string_view OldValue);
    // The server collation (SQL_Latin1_General_CP1_CI_AS), which clients echo in parameters.
    void EnvChangeCollation();
    void LoginAck(std::uint32_t TdsVersion);
    void Error(std::int32_t Number, std::uint8_t Class, std::string_view Message);
    void ColMetadata(const std::vector<Column>& Columns);
    void RowData(const std::vector<Column>& Columns, const Row& Values);
    void Done(std::uint8_t Token, std::uint16_t Status, std::uint16_t Command = 0,
              std::uint64_t RowCount = 0);
    void ReturnStatus(std::int32_t Status);
    void ReturnValue(std::uint16_t Ordinal, std::string_view Name,
                     std::optional<std::int32_t> Value);

    std::size_t Size() const { return Out.size(); }
    const std::string& Bytes() const { return Out; }

private:
    void U8(std::uint8_t V) { Out += static_cast<char>(V); }
    void U16(std::uint16_t V);
    void U32(std::uint32_t V);
    void U64(std::uint64_t V);
    // Length-prefixed UTF-16 text: a byte or a 16-bit count of characters.
    void BText(std::string_view Utf8);
    void UsText(std::string_view Utf8);
    // Writes a token whose 16-bit length follows its type byte.
    template <typename Body> void Sized(std::uint8_t Token, Body&& Write);

    std::string Out;
    std::optional<std::size_t> LastDoneStatus;
};

} // namespace zz
