/*
 * Streams indented JSON to a FILE* through a fixed buffer, one call per token, without building a
 * document in memory. Empty holds one flag per open object or array, true until its first member.
 * The flag chooses "\n" or ",\n" before a member, and the stack depth sets the indentation. Key
 * writes the separator itself and sets AfterKey, so the value after it adds none. Finish writes
 * the final newline and drains the buffer.
 */
#include "inspect/JsonWriter.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <string>

namespace zz {

namespace {

constexpr std::size_t IndentStep = 2;
// Large enough that writes are few, small enough to stay in the cache.
constexpr std::size_t BufferBytes = 32 * 1024;
// Indentation is written from this in pieces.
constexpr std::string_view Spaces = "                                ";

bool IsSpecial(char C) {
    return C < ' ' || C > '~' || C == '"' || C == '\\';
}

// Printable ASCII other than the two characters JSON escapes is written as it is. Titles and
// addresses make up most of a check's output, so they are scanned eight bytes at a time.
bool NeedsEscaping(std::string_view Text) {
    constexpr std::uint64_t Ones = 0x0101010101010101;
    constexpr std::uint64_t Highs = 0x8080808080808080;
    // Whether any byte of Word is below Limit (at most 0x80).
    const auto AnyBelow = [](std::uint64_t Word, std::uint64_t Limit) {
        // A byte below Limit borrows into its high bit, and ~Word keeps that bit only for bytes
        // under 0x80. Bytes with the high bit set are caught separately by Word & Highs, so the
        // test only has to hold for the other bytes.
        return (Word - Ones * Limit) & ~Word & Highs;
    };
    const auto AnyEqual = [&](std::uint64_t Word, char C) {
        // XOR turns each byte equal to C into zero, and a zero byte is a byte below 1.
        return AnyBelow(Word ^ (Ones * static_cast<unsigned char>(C)), 1);
    };
    std::size_t At = 0;
    for (; At + sizeof(std::uint64_t) <= Text.size(); At += sizeof(std::uint64_t)) {
        std::uint64_t Word = 0;
        std::memcpy(&Word, Text.data() + At, sizeof Word);
        if ((Word & Highs) | AnyBelow(Word, 0x20) | AnyEqual(Word, 0x7F) | AnyEqual(Word, '"') |
            AnyEqual(Word, '\\'))
            return true;
    }
    // Leftover bytes, fewer than eight, are tested one at a time. IsSpecial catches bytes from
    // 0x80 up whether char is signed (below ' ') or unsigned (above '~').
    return std::any_of(Text.begin() + static_cast<std::ptrdiff_t>(At), Text.end(), IsSpecial);
}

} // namespace

TJsonWriter::TJsonWriter(std::FILE* Out) : Out(Out), Buffer(new char[BufferBytes]) {}

void TJsonWriter::Put(std::string_view Piece) {
    if (Used + Piece.size() > BufferBytes) {
        Drain();
        // After the drain the buffer is empty, so only a piece larger than the whole buffer
        // bypasses it and is written directly.
        if (Piece.size() > BufferBytes) {
            std::fwrite(Piece.data(), 1, Piece.size(), Out);
            return;
        }
    }
    std::memcpy(Buffer.get() + Used, Piece.data(), Piece.size());
    Used += Piece.size();
}

void TJsonWriter::Put(char Character) {
    if (Used == BufferBytes)
        Drain();
    Buffer[Used++] = Character;
}

void TJsonWriter::Drain() {
    std::fwrite(Buffer.get(), 1, Used, Out);
    Used = 0;
}

void TJsonWriter::BeginObject() {
    BeforeValue();
    Put('{');
    Empty.push_back(true);
}

void TJsonWriter::EndObject() {
    Close('}');
}

void TJsonWriter::BeginArray() {
    BeforeValue();
    Put('[');
    Empty.push_back(true);
}

void TJsonWriter::EndArray() {
    Close(']');
}

void TJsonWriter::Key(std::string_view Name) {
    NextMember();
    Quoted(Name);
    Put(": ");
    AfterKey = true;
}

void TJsonWriter::String(std::string_view Value) {
    BeforeValue();
    Quoted(Value);
}

void TJsonWriter::Quoted(std::string_view Value) {
    if (NeedsEscaping(Value)) {
        using TJson = nlohmann::json;
        Put(TJson(std::string(Value)).dump(-1, ' ', false, TJson::error_handler_t::replace));
        return;
    }
    Put('"');
    Put(Value);
    Put('"');
}

void TJsonWriter::Number(std::int64_t Value) {
    BeforeValue();
    char Digits[24];
    Put({Digits,
         static_cast<std::size_t>(std::to_chars(Digits, std::end(Digits), Value).ptr - Digits)});
}

void TJsonWriter::Boolean(bool Value) {
    BeforeValue();
    Put(Value ? "true" : "false");
}

void TJsonWriter::Finish() {
    Put('\n');
    Drain();
}

void TJsonWriter::BeforeValue() {
    // A value right after a key takes no separator. At top level, with nothing open, none is
    // written either.
    if (AfterKey) {
        AfterKey = false;
    } else if (!Empty.empty()) {
        NextMember();
    }
}

void TJsonWriter::NextMember() {
    Put(Empty.back() ? "\n" : ",\n");
    Empty.back() = false;
    Indent();
}

void TJsonWriter::Indent() {
    for (std::size_t Left = Empty.size() * IndentStep; Left > 0;) {
        const std::size_t Part = std::min(Left, Spaces.size());
        Put(Spaces.substr(0, Part));
        Left -= Part;
    }
}

void TJsonWriter::Close(char Bracket) {
    const bool WasEmpty = Empty.back();
    // Popped before Indent so that the closing bracket lines up with its opener. BeginObject,
    // Key("a"), Number(1), EndObject writes {, a newline, two spaces, "a": 1, a newline, then }.
    // An empty container closes on the same line, as "{}".
    Empty.pop_back();
    if (!WasEmpty) {
        Put('\n');
        Indent();
    }
    Put(Bracket);
}

} // namespace zz
