/*
 * Edits odbcinst.ini text line by line. SectionOf and KeyOf read a line's header or key, and
 * EachLine walks the lines, passing the offset past each; HasIniSection and WithDriverUnloading
 * build on them. LetFreeTdsUnload reads the system file, picks the section name, writes the edited
 * copy into a private folder and points ODBCSYSINI at it.
 */
#include "platform/OdbcDriverUnloading.h"

#include "platform/AtomicFile.h"
#include "platform/OdbcFreeTds.h"
#include "platform/SameText.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>

namespace zz {

namespace {

namespace fs = std::filesystem;

// Strips blanks, tabs and line breaks at both ends; an empty or all-blank text gives an empty
// view.
std::string_view Trimmed(std::string_view Text) {
    const auto First = Text.find_first_not_of(" \t\r\n");
    if (First == std::string_view::npos)
        return {};
    return Text.substr(First, Text.find_last_not_of(" \t\r\n") - First + 1);
}

// The section a line opens, or nothing.
std::string_view SectionOf(std::string_view Line) {
    Line = Trimmed(Line);
    // A line shorter than "[]" or not bracketed opens no section; "[ FreeTDS ]" gives "FreeTDS".
    if (Line.size() < 2 || Line.front() != '[' || Line.back() != ']')
        return {};
    return Trimmed(Line.substr(1, Line.size() - 2));
}

std::string_view KeyOf(std::string_view Line) {
    // A line without '=' has no key, so it never matches DontDLClose.
    const auto Equals = Line.find('=');
    return Equals == std::string_view::npos ? std::string_view() : Trimmed(Line.substr(0, Equals));
}

// Calls Visit(Line, Offset just past the line) for each line of Text.
template <typename TVisit> void EachLine(std::string_view Text, TVisit Visit) {
    std::size_t Start = 0;
    while (Start < Text.size()) {
        const auto End = Text.find('\n', Start);
        // The last line may lack a newline; then Next is the text's end, which stops the loop.
        const std::size_t Next = End == std::string_view::npos ? Text.size() : End + 1;
        Visit(Text.substr(Start, Next - Start), Next);
        Start = Next;
    }
}

} // namespace

bool HasIniSection(std::string_view Ini, std::string_view Section) {
    bool Found = false;
    EachLine(Ini, [&](std::string_view Line, std::size_t) {
        Found = Found || SameText(SectionOf(Line), Section);
    });
    return Found;
}

std::string WithDriverUnloading(std::string_view Ini, std::string_view Section) {
    constexpr std::string_view Key = "DontDLClose";
    std::size_t InsertAt = std::string_view::npos;
    bool InSection = false;
    bool Said = false;
    // Only the first header naming Section sets InsertAt, just past that header; a DontDLClose key
    // in any section of that name, in any case, counts as already said.
    EachLine(Ini, [&](std::string_view Line, std::size_t Next) {
        if (!SectionOf(Line).empty()) {
            InSection = SameText(SectionOf(Line), Section);
            if (InSection && InsertAt == std::string_view::npos)
                InsertAt = Next;
        } else if (InSection && SameText(KeyOf(Line), Key)) {
            Said = true;
        }
    });
    std::string Result(Ini);
    if (Said)
        return Result;
    const std::string Line = std::string(Key) + "=0\n";
    if (InsertAt != std::string_view::npos) {
        // The section's header may be the text's last line, without a line break.
        if (InsertAt == Result.size() && !Result.ends_with('\n')) {
            Result += '\n';
            InsertAt = Result.size();
        }
        return Result.insert(InsertAt, Line);
    }
    if (!Result.empty() && !Result.ends_with('\n'))
        Result += '\n';
    return Result + "[" + std::string(Section) + "]\n" + Line;
}

bool LetFreeTdsUnload(const fs::path& SystemFolder, const fs::path& Folder) {
    if (std::getenv("ODBCSYSINI"))
        return false;
    std::ostringstream System;
    if (std::ifstream File{SystemFolder / "odbcinst.ini", std::ios::binary})
        System << File.rdbuf();
    const std::string Ini = System.str();
    // The section is named FreeTDS when the file has one, else by the driver library's path.
    const std::string Section =
        HasIniSection(Ini, FreeTdsDriverName) ? std::string(FreeTdsDriverName) : ZZ_TDSODBC_LIBRARY;
    std::error_code Error;
    fs::create_directories(Folder, Error);
    fs::permissions(Folder, fs::perms::owner_all, Error);
    if (Error || WriteFileAtomically(Folder / "odbcinst.ini", WithDriverUnloading(Ini, Section)))
        return false;
    return ::setenv("ODBCSYSINI", Folder.c_str(), 1) == 0;
}

} // namespace zz
