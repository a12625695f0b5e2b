// Writes a document piece by piece in exactly the layout PrintJson gives, for outputs too large
// to build as a TJson first: a check's thousand records cost a fraction of the time.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace zz {

class TJsonWriter {
public:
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

    // Writes the finished document, newline-terminated.
    void Print(std::ostream& Out) const;

private:
    // Places the next value: after its key in an object, on a line of its own in an array.
    void BeforeValue();
    void NewLine();
    void Close(char Bracket);
    void Quoted(std::string_view Value);

    std::string Text;
    // For each open object or array: whether it has no member yet.
    std::vector<bool> Empty;
    bool AfterKey = false;
};

} // namespace zz
