// The streamed documents must read byte for byte as the same document printed whole.
#include "inspect/JsonWriter.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstdlib>
#include <string>

using zz::TJsonWriter;
using TJson = nlohmann::ordered_json;

namespace {

// Replays a parsed document as TJsonWriter calls, with members in their stored order, so the
// streamed text can be compared with the same document dumped whole. Any value that is not an
// object, array, string or boolean is passed as a 64-bit integer, which covers every number in
// these tests.
void Write(TJsonWriter& Writer, const TJson& Value) {
    if (Value.is_object()) {
        Writer.BeginObject();
        for (const auto& [Key, Member] : Value.items()) {
            Writer.Key(Key);
            Write(Writer, Member);
        }
        Writer.EndObject();
    } else if (Value.is_array()) {
        Writer.BeginArray();
        for (const TJson& Element : Value)
            Write(Writer, Element);
        Writer.EndArray();
    } else if (Value.is_string()) {
        Writer.String(Value.get_ref<const std::string&>());
    } else if (Value.is_boolean()) {
        Writer.Boolean(Value.get<bool>());
    } else {
        Writer.Number(Value.get<std::int64_t>());
    }
}

// The writer prints to a memory stream. Text and Size are read only after fclose, once
// open_memstream has set them, and the buffer is then released with free.
std::string Streamed(const TJson& Document) {
    char* Text = nullptr;
    std::size_t Size = 0;
    std::FILE* Out = open_memstream(&Text, &Size);
    TJsonWriter Writer(Out);
    Write(Writer, Document);
    Writer.Finish();
    std::fclose(Out);
    std::string Written(Text, Size);
    std::free(Text);
    return Written;
}

// The reference layout: two-space indentation, non-ASCII bytes kept as they are, invalid UTF-8
// replaced by U+FFFD, and one trailing newline.
std::string Whole(const TJson& Document) {
    return Document.dump(2, ' ', false, TJson::error_handler_t::replace) + '\n';
}

// Empty containers, empty containers nested in others, a negative number and the ID 4294967295
// must all come out laid out as in Whole.
TEST(InspectJsonWriter, LayoutMatchesTheWholeDocument) {
    const TJson Cases[] = {
        TJson::object(),
        TJson::array(),
        TJson::parse(R"({"records": [], "events": {}, "WParam": 100, "LParam": -1})"),
        TJson::parse(R"([[], [[1, 2], {}], {"a": {"b": [true, false]}}, 0])"),
        TJson::parse(R"({"records": [{"Title": "Security update", "Alert": 4, "ID": 4294967295,
                         "IsVirus": false, "Shown": true, "DetailURL": "https://x/?id=1"}],
                         "events": [{"type": 2, "message": "Cannot connect"}]})"),
    };
    for (const TJson& Document : Cases)
        EXPECT_EQ(Streamed(Document), Whole(Document)) << Whole(Document);
}

TEST(InspectJsonWriter, DeepNestingKeepsItsIndentation) {
    TJson Document = {{"innermost", 1}};
    // Each pass wraps the document in a three-element array, leaving the innermost object 40
    // arrays deep.
    for (int Depth = 0; Depth < 40; ++Depth)
        Document = TJson::array({Depth, Document, TJson::array()});
    EXPECT_EQ(Streamed(Document), Whole(Document));
}

// A day's records fill many chunks; none may be lost, doubled or reordered at their seams.
TEST(InspectJsonWriter, LargeDocumentGoesOutWhole) {
    TJson Records = TJson::array();
    for (int i = 0; i < 3000; ++i)
        Records.push_back({{"Title", "Security update " + std::to_string(i) + " \xc3\xa9"},
                           {"ID", i},
                           {"Shown", i % 2 == 0},
                           {"Nested", TJson::array({TJson::object(), i})}});
    const TJson Document = {
        {"records", Records}, {"long", std::string(100 * 1024, 'x')}, {"events", TJson::array()}};
    // Makes sure that 3000 records and a 100 KiB string still add up to a document of more than
    // 256 KiB.
    ASSERT_GT(Whole(Document).size(), 256u * 1024);
    EXPECT_EQ(Streamed(Document), Whole(Document));
}

TEST(InspectJsonWriter, StringsAreEscapedAsInTheWholeDocument) {
    // Texts with quotes, backslashes, control characters, DEL, valid multi-byte UTF-8 and broken
    // UTF-8, the last of which Whole replaces.
    const std::string Texts[] = {
        "",
        "plain ASCII ~ text",
        "quote \" and backslash \\ and slash /",
        std::string("controls \t\n\r\b\f \x01 \x1f and NUL \0 end", 38),
        "DEL \x7f",
        "UTF-8 \xc3\xa9t\xc3\xa9 \xe2\x82\xac \xf0\x9f\x94\x92",
        "not UTF-8 \xe9t\xe9 \xff\xfe, cut \xe2\x82",
    };
    for (const std::string& Text : Texts) {
        TJson Document;
        // Each text is used as a key and as a value, and once more inside an array, so keys,
        // values and array elements must all be escaped alike.
        Document[Text] = Text;
        Document["list"] = TJson::array({Text});
        EXPECT_EQ(Streamed(Document), Whole(Document)) << Whole(Document);
    }
}

// Every character that needs escaping is found wherever it stands in a longer text, at the start,
// inside or at the end of each group of bytes scanned together.
TEST(InspectJsonWriter, EscapingIsFoundAtEveryPosition) {
    const char Specials[] = {'\0', '\x01', '\x1f', '"', '\\', '\x7f', '\x80', '\xc3', '\xff'};
    for (const char Special : Specials) {
        // Each special byte is put at each of the 19 positions of a 19-byte run of a's.
        for (std::size_t At = 0; At < 19; ++At) {
            std::string Text(19, 'a');
            Text[At] = Special;
            const TJson Document = TJson::array({Text});
            EXPECT_EQ(Streamed(Document), Whole(Document)) << Whole(Document);
        }
    }
}

} // namespace
