#include "inspect/JsonWriter.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace zz {

namespace {

constexpr std::size_t IndentStep = 2;

// Printable ASCII other than the two characters JSON escapes is written as it is.
bool NeedsEscaping(std::string_view Text) {
    return std::any_of(Text.begin(), Text.end(),
                       [](char C) { return C < ' ' || C > '~' || C == '"' || C == '\\'; });
}

} // namespace

void TJsonWriter::BeginObject() {
    BeforeValue();
    Text += '{';
    Empty.push_back(true);
}

void TJsonWriter::EndObject() {
    Close('}');
}

void TJsonWriter::BeginArray() {
    BeforeValue();
    Text += '[';
    Empty.push_back(true);
}

void TJsonWriter::EndArray() {
    Close(']');
}

void TJsonWriter::Key(std::string_view Name) {
    NewLine();
    Quoted(Name);
    Text += ": ";
    AfterKey = true;
}

void TJsonWriter::String(std::string_view Value) {
    BeforeValue();
    Quoted(Value);
}

void TJsonWriter::Quoted(std::string_view Value) {
    if (NeedsEscaping(Value)) {
        using TJson = nlohmann::json;
        Text += TJson(std::string(Value)).dump(-1, ' ', false, TJson::error_handler_t::replace);
        return;
    }
    Text += '"';
    Text += Value;
    Text += '"';
}

void TJsonWriter::Number(std::int64_t Value) {
    BeforeValue();
    Text += std::to_string(Value);
}

void TJsonWriter::Boolean(bool Value) {
    BeforeValue();
    Text += Value ? "true" : "false";
}

void TJsonWriter::Print(std::ostream& Out) const {
    Out << Text << '\n';
}

void TJsonWriter::BeforeValue() {
    if (AfterKey)
        AfterKey = false;
    else if (!Empty.empty())
        NewLine();
}

void TJsonWriter::NewLine() {
    Text += Empty.back() ? "\n" : ",\n";
    Empty.back() = false;
    Text.append(Empty.size() * IndentStep, ' ');
}

void TJsonWriter::Close(char Bracket) {
    const bool WasEmpty = Empty.back();
    Empty.pop_back();
    if (!WasEmpty) {
        Text += '\n';
        Text.append(Empty.size() * IndentStep, ' ');
    }
    Text += Bracket;
}

} // namespace zz
