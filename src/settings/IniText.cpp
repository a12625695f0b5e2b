#include "settings/IniText.h"

#include "platform/SameText.h"

#include <cstddef>

namespace zz {

namespace {

// A value comes back through a 2048-character buffer, terminating zero included.
constexpr std::size_t MaxValueLength = 2047;

bool IsBlank(char C) {
    return C == ' ' || C == '\t' || C == '\r' || C == '\v' || C == '\f';
}

std::string_view Trimmed(std::string_view Text) {
    while (!Text.empty() && IsBlank(Text.front()))
        Text.remove_prefix(1);
    while (!Text.empty() && IsBlank(Text.back()))
        Text.remove_suffix(1);
    return Text;
}

// An editor may put a UTF-8 byte-order mark before the first line; it belongs to no name.
std::size_t BodyStart(std::string_view Text) {
    return Text.starts_with("\xEF\xBB\xBF") ? 3 : 0;
}

// One line: [Begin, End) is its content without the line break, Next where the next line starts.
struct TLine {
    std::size_t Begin;
    std::size_t End;
    std::size_t Next;
};

TLine LineAt(std::string_view Text, std::size_t Begin) {
    const auto Break = Text.find('\n', Begin);
    TLine Line{Begin, Break == std::string_view::npos ? Text.size() : Break, Text.size()};
    if (Break != std::string_view::npos)
        Line.Next = Break + 1;
    if (Line.End > Begin && Text[Line.End - 1] == '\r')
        --Line.End;
    return Line;
}

// Where a key stands, or where it would go.
struct TSpot {
    bool SectionFound = false;
    bool KeyFound = false;
    std::size_t InsertAt = 0;   // after the section's last key line, or after its header
    std::size_t ValueBegin = 0; // the stored value, blanks around it excluded
    std::size_t ValueEnd = 0;
    std::size_t LineEnd = 0; // end of the key's line, before its line break
};

// The first section with a matching name and the first matching key in it win. Section and
// Key come trimmed.
TSpot FindKey(std::string_view Text, std::string_view Section, std::string_view Key) {
    TSpot Spot;
    for (std::size_t Begin = BodyStart(Text); Begin < Text.size();) {
        const auto Line = LineAt(Text, Begin);
        Begin = Line.Next;
        const auto Content = Trimmed(Text.substr(Line.Begin, Line.End - Line.Begin));
        if (Content.starts_with('[')) {
            const auto Close = Content.rfind(']');
            if (Close == std::string_view::npos)
                continue;
            if (Spot.SectionFound)
                return Spot;
            if (SameText(Content.substr(1, Close - 1), Section)) {
                Spot.SectionFound = true;
                Spot.InsertAt = Line.Next;
            }
            continue;
        }
        const auto Equals = Content.find('=');
        if (!Spot.SectionFound || Equals == std::string_view::npos)
            continue;
        Spot.InsertAt = Line.Next;
        if (!SameText(Trimmed(Content.substr(0, Equals)), Key))
            continue;
        const auto Value = Trimmed(Content.substr(Equals + 1));
        Spot.KeyFound = true;
        Spot.ValueBegin = Value.data() - Text.data();
        Spot.ValueEnd = Spot.ValueBegin + Value.size();
        Spot.LineEnd = Line.End;
        return Spot;
    }
    return Spot;
}

// New lines follow the file's own line breaks.
std::string_view LineBreakOf(std::string_view Text) {
    const auto Break = Text.find('\n');
    return Break != std::string_view::npos && Break > 0 && Text[Break - 1] == '\r' ? "\r\n" : "\n";
}

bool HasLineBreak(std::string_view Text) {
    return Text.find_first_of("\r\n") != std::string_view::npos;
}

} // namespace

std::string IniValue(std::string_view Text, std::string_view Section, std::string_view Key) {
    const auto Spot = FindKey(Text, Trimmed(Section), Trimmed(Key));
    if (!Spot.KeyFound)
        return {};
    auto Value = Text.substr(Spot.ValueBegin, Spot.ValueEnd - Spot.ValueBegin);
    if (Value.size() >= 2 && (Value.front() == '"' || Value.front() == '\'') &&
        Value.back() == Value.front())
        Value = Value.substr(1, Value.size() - 2);
    return std::string(Value.substr(0, MaxValueLength));
}

std::string WithIniValue(std::string_view Text, std::string_view Section, std::string_view Key,
                         std::string_view Value) {
    Section = Trimmed(Section);
    Key = Trimmed(Key);
    const auto Spot = FindKey(Text, Section, Key);
    const auto Break = LineBreakOf(Text);
    std::string Result;
    Result.reserve(Text.size() + Section.size() + Key.size() + Value.size() + 8);
    if (Spot.KeyFound) {
        Result.append(Text.substr(0, Spot.ValueBegin)).append(Value);
        Result.append(Text.substr(Spot.LineEnd));
        return Result;
    }
    const auto At = Spot.SectionFound ? Spot.InsertAt : Text.size();
    Result.append(Text.substr(0, At));
    if (At > BodyStart(Text) && Text[At - 1] != '\n')
        Result.append(Break);
    if (!Spot.SectionFound)
        Result.append("[").append(Section).append("]").append(Break);
    Result.append(Key).append("=").append(Value).append(Break);
    Result.append(Text.substr(At));
    return Result;
}

bool IsWritableIniEntry(std::string_view Section, std::string_view Key, std::string_view Value) {
    Section = Trimmed(Section);
    Key = Trimmed(Key);
    return !HasLineBreak(Section) && !HasLineBreak(Key) && !HasLineBreak(Value) &&
           Key.find('=') == std::string_view::npos && !Key.starts_with('[');
}

} // namespace zz
