// Writes a document piece by piece in exactly the layout PrintJson gives, for outputs too large
// to build as a TJson first: a check's thousand records cost a fraction of the time. The text
// goes out in chunks, so one small buffer serves documents of any size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string_view>
#include <vector>

namespace zz {

class TJsonWriter {
public:
    explicit TJsonWriter(std::FILE* Out);

    void BeginObject();
    void EndObject();
    void BeginArray();
    void EndArray();
    // Names the next value of the open object.
    void Key(std::string_view Name);
    // Bytes that are not UTF-8 are written as U+FFFD, as PrintJson does.
    void String(std::string_view Text);
    void Number(std::int64_t Value);
    void Boolean(bool Value);

    // Writes what is left of the finished document, newline-terminated.
    void Finish();

private:
    // Places the next value: after its key in an object, on a line of its own in an array.
    void BeforeValue();
    // Starts a line for the open container's next member, after a comma unless it is the first.
    void NextMember();
    // Indents to the depth of the open containers.
    void Indent();
    void Close(char Bracket);
    void Quoted(std::string_view Value);
    void Put(std::string_view Piece);
    void Put(char Character);
    // Hands the buffered text to the stream.
    void Drain();

    std::FILE* Out;
    std::unique_ptr<char[]> Buffer;
    std::size_t Used = 0;
    // For each open object or array: whether it has no member yet.
    std::vector<bool> Empty;
    bool AfterKey = false;
};

} // namespace zz
