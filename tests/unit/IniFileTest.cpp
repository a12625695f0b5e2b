/*
 * Tests ReadProfileString and WriteProfileString on a settings file in a scratch folder. Reads
 * ignore case and surrounding blanks in names, take the first matching section and key, strip one
 * matching pair of quotes, cut values to 2047 characters and skip a byte-order mark only at the
 * file's start. Writes change only the value's bytes or insert lines, follow the file's line
 * endings, and keep its mode and symbolic links. They refuse entries that would add lines or parse
 * differently, and each table case writes, compares the whole file and reads the value back.
 */
#include "settings/IniFile.h"

#include "SettingsTestDir.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <ostream>
#include <string>

using namespace zz;
using namespace zz::test;
using namespace std::string_literals;

namespace {

struct ReadCase {
    const char* Name;
    std::string File;
    const char* Section;
    const char* Key;
    std::string Expected;
};

void PrintTo(const ReadCase& Case, std::ostream* Out) {
    *Out << Case.Name;
}

// The UTF-8 byte-order mark some editors put at the start of a file.
const std::string Bom = "\xEF\xBB\xBF";

// Because 131 is odd, each run of 256 indices yields every byte value once, so the 4096 bytes hold
// each value 16 times, newlines and brackets included.
std::string BinaryJunk() {
    std::string Junk;
    for (int i = 0; i < 4096; ++i)
        Junk += static_cast<char>((i * 131 + 7) % 256);
    return Junk;
}

// FirstSectionWins shows only the first [S] is searched. In QuotesRemovedBeforeCut the quotes go
// first, leaving 2048 characters cut to 2047; cutting first would have kept the opening quote.
const ReadCase ReadCases[] = {
    {"Plain", "[Alerts]\naoWin95=1\n", "Alerts", "aoWin95", "1"},
    {"NamesIgnoreCase", "[ALERTS]\nAOWIN95=1\n", "Alerts", "aoWin95", "1"},
    {"BlanksAroundKeyValueAndHeader", "  [Alerts]\t\n \taoWin95 \t= \t1 \t\n", "Alerts", "aoWin95",
     "1"},
    {"DoubleQuotes", "[S]\nk= \" a b \" \n", "S", "k", " a b "},
    {"SingleQuotes", "[S]\nk='x'\n", "S", "k", "x"},
    {"OnlyOnePairRemoved", "[S]\nk=\"\"x\"\"\n", "S", "k", "\"x\""},
    {"UnmatchedQuotesKept", "[S]\nk=\"x'\n", "S", "k", "\"x'"},
    {"LoneQuoteKept", "[S]\nk=\"\n", "S", "k", "\""},
    {"EqualsInValue", "[S]\nk=a=b\n", "S", "k", "a=b"},
    {"EmptyValue", "[S]\nk=\n", "S", "k", ""},
    {"MissingFileSectionText", "", "S", "k", ""},
    {"MissingKey", "[S]\nother=1\n", "S", "k", ""},
    {"KeyOfAnotherSection", "[T]\nk=1\n[S]\n", "S", "k", ""},
    {"KeyIsNotAPrefixMatch", "[S]\nkey=1\n", "S", "k", ""},
    {"FirstKeyWins", "[S]\nk=1\nk=2\n", "S", "k", "1"},
    {"FirstSectionWins", "[S]\nx=1\n[T]\n[S]\nk=2\n", "S", "k", ""},
    {"OtherLinesIgnored", "[S]\n; note\njunk line\nk=1\n", "S", "k", "1"},
    {"UnclosedHeaderIsNoHeader", "[S\nk=1\n", "S", "k", ""},
    {"UnclosedHeaderDoesNotEndSection", "[S]\n[T\nk=1\n", "S", "k", "1"},
    {"CRLF", "[S]\r\nk=1\r\n", "S", "k", "1"},
    {"NoFinalNewline", "[S]\nk=1", "S", "k", "1"},
    {"NULBytes", "\0\0junk\0\n[S]\nj=\0\nk=1"s, "S", "k", "1"},
    {"BinaryJunk", BinaryJunk() + "\n[S]\nk=1\n", "S", "k", "1"},
    {"CutAt2047", "[S]\nk=" + std::string(3000, 'x') + "\n", "S", "k", std::string(2047, 'x')},
    {"QuotesRemovedBeforeCut", "[S]\nk=\"" + std::string(2048, 'x') + "\"\n", "S", "k",
     std::string(2047, 'x')},
    {"ExactlyMaxLength", "[S]\nk=" + std::string(2047, 'y') + "\n", "S", "k",
     std::string(2047, 'y')},
    {"ByteOrderMarkBeforeFirstSection", Bom + "[S]\nk=1\n", "S", "k", "1"},
    {"ByteOrderMarkBeforeBlanksAndHeader", Bom + " \t[S]\r\nk=1\r\n", "S", "k", "1"},
    {"ByteOrderMarkLaterIsPartOfTheName", "[T]\n" + Bom + "[S]\nk=1\n", "S", "k", ""},
    {"BlanksAroundAskedNames", "[S]\nk=1\n", " \tS \r", "\tk ", "1"},
    {"BlanksInsideAskedNamesCount", "[S]\nk x=1\n", "S", "k  x", ""},
};

class IniRead : public SettingsDirTest, public testing::WithParamInterface<ReadCase> {};

struct WriteCase {
    const char* Name;
    std::string Before;
    const char* Section;
    const char* Key;
    const char* Value;
    std::string After;
};

void PrintTo(const WriteCase& Case, std::ostream* Out) {
    *Out << Case.Name;
}

// In ReplaceInPlaceKeepsEveryOtherByte only the quoted value and its trailing blanks are replaced;
// the key's indent, the blanks around = and the CRLF stay. A new key goes right after the
// section's last key line, ahead of blank lines and comments.
const WriteCase WriteCases[] = {
    {"IntoEmptyFile", "", "A", "k", "v", "[A]\nk=v\n"},
    {"ReplaceInPlaceKeepsEveryOtherByte", "; head\r\n[A]\r\n  k = \"old\"  \r\nz=1\r\n", "A", "k",
     "new", "; head\r\n[A]\r\n  k = new\r\nz=1\r\n"},
    {"ReplaceIgnoresCase", "[ALERTS]\nAOWIN95=0\n", "Alerts", "aoWin95", "1",
     "[ALERTS]\nAOWIN95=1\n"},
    {"ReplaceFirstOfDuplicates", "[A]\nk=1\nk=2\n[A]\nk=3\n", "A", "k", "9",
     "[A]\nk=9\nk=2\n[A]\nk=3\n"},
    {"ReplaceLastLineWithoutNewline", "[A]\nk=1", "A", "k", "22", "[A]\nk=22"},
    {"NewKeyAfterLastKeyNotAfterBlankLines", "[A]\nx=1\n\n\n[B]\ny=2\n", "A", "k", "v",
     "[A]\nx=1\nk=v\n\n\n[B]\ny=2\n"},
    {"NewKeyBeforeTrailingComment", "[A]\nx=1\n; c\n[B]\n", "A", "k", "v",
     "[A]\nx=1\nk=v\n; c\n[B]\n"},
    {"NewKeyInEmptySection", "[A]\n\n[B]\n", "A", "k", "v", "[A]\nk=v\n\n[B]\n"},
    {"NewKeyInFirstOfDuplicateSections", "[A]\nx=1\n[A]\ny=2\n", "A", "k", "v",
     "[A]\nx=1\nk=v\n[A]\ny=2\n"},
    {"NewKeyAtEndWithoutNewline", "[A]\nx=1", "A", "k", "v", "[A]\nx=1\nk=v\n"},
    {"NewSectionAtEnd", "[B]\ny=2\n", "A", "k", "v", "[B]\ny=2\n[A]\nk=v\n"},
    {"NewSectionAfterMissingNewline", "[B]\ny=2", "A", "k", "v", "[B]\ny=2\n[A]\nk=v\n"},
    {"NewLinesFollowCRLF", "[B]\r\ny=2\r\n", "A", "k", "v", "[B]\r\ny=2\r\n[A]\r\nk=v\r\n"},
    {"JunkKeptByteForByte", "\0\xff[\n[A]\nx=1\n"s, "A", "k", "v", "\0\xff[\n[A]\nx=1\nk=v\n"s},
    {"ByteOrderMarkKeptOnReplace", Bom + "[A]\nk=1\n", "A", "k", "2", Bom + "[A]\nk=2\n"},
    {"NewKeyInSectionBehindByteOrderMark", Bom + "[A]\nx=1\n[B]\n", "A", "k", "v",
     Bom + "[A]\nx=1\nk=v\n[B]\n"},
    {"NewSectionRightAfterLoneByteOrderMark", Bom, "A", "k", "v", Bom + "[A]\nk=v\n"},
    {"BlanksAroundNamesReplaceTheKey", "[A]\nk=1\n", " A\t", "\tk ", "2", "[A]\nk=2\n"},
    {"BlanksAroundNamesNewKeyIsTrimmed", "[A]\nx=1\n", " A", "k ", "v", "[A]\nx=1\nk=v\n"},
    {"BlanksAroundNamesNewSectionIsTrimmed", "[B]\n", " A ", " k\r", "v", "[B]\n[A]\nk=v\n"},
};

class IniWrite : public SettingsDirTest, public testing::WithParamInterface<WriteCase> {};

// Uses each case's Name as the test name, which gtest requires to hold only letters, digits and
// underscores.
template <typename Case> std::string CaseName(const testing::TestParamInfo<Case>& Info) {
    return Info.param.Name;
}

class IniFileAccess : public SettingsDirTest {};

} // namespace

TEST_P(IniRead, ReturnsWhatTheProfileApiWould) {
    const auto& Case = GetParam();
    // An empty File means no file is written, so MissingFileSectionText reads a file that does not
    // exist.
    if (!Case.File.empty())
        WriteIni(Case.File);
    EXPECT_EQ(ReadProfileString(IniFileName, Case.Section, Case.Key), Case.Expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, IniRead, testing::ValuesIn(ReadCases), CaseName<ReadCase>);

TEST_P(IniWrite, ChangesOnlyTheKeyAndReadsBack) {
    const auto& Case = GetParam();
    WriteIni(Case.Before);
    ASSERT_TRUE(WriteProfileString(IniFileName, Case.Section, Case.Key, Case.Value));
    EXPECT_EQ(IniText(), Case.After);
    // Reading back with the same, possibly blank-padded, names finds the value just written.
    EXPECT_EQ(ReadProfileString(IniFileName, Case.Section, Case.Key), Case.Value);
}

INSTANTIATE_TEST_SUITE_P(Cases, IniWrite, testing::ValuesIn(WriteCases), CaseName<WriteCase>);

TEST_F(IniFileAccess, WriteCreatesAMissingFileWithTheUsualMode) {
    // With umask 022 the created file must come out 0644; the old mask is restored before the
    // assert so a failure does not leave it changed.
    const auto Old = umask(022);
    const bool Written = WriteProfileString(IniFileName, "Management", "FirstRun", "1");
    umask(Old);
    ASSERT_TRUE(Written);
    EXPECT_EQ(IniText(), "[Management]\nFirstRun=1\n");
    EXPECT_EQ(ModeOf(IniFileName), 0644u);
}

TEST_F(IniFileAccess, WriteKeepsModeAndLeavesNoTemporaryFile) {
    WriteIni("[A]\nk=1\n");
    chmod(IniFileName.c_str(), 0640);
    ASSERT_TRUE(WriteProfileString(IniFileName, "A", "k", "2"));
    ASSERT_TRUE(WriteProfileString(IniFileName, "B", "k", "3"));
    EXPECT_EQ(ModeOf(IniFileName), 0640u);
    EXPECT_EQ(IniText(), "[A]\nk=2\n[B]\nk=3\n");
    // The folder holds only settings.ini afterwards, so nothing else written along the way is left
    // behind.
    for (const auto& Entry : std::filesystem::directory_iterator(Dir))
        EXPECT_EQ(Entry.path().filename(), "settings.ini");
}

TEST_F(IniFileAccess, EachWriteIsSeenByTheNextRead) {
    // Covers an empty value and a longer value after a shorter one, each read back with
    // differently cased names.
    for (const char* Value : {"1", "0", "", "12"}) {
        ASSERT_TRUE(WriteProfileString(IniFileName, "Interval", "ScheduledDay", Value));
        EXPECT_EQ(ReadProfileString(IniFileName, "INTERVAL", "scheduledday"), Value);
    }
}

// Permission bits alone do not stop root from opening a file for writing, so this expects the
// refusal to hold whichever user runs the test.
TEST_F(IniFileAccess, ReadOnlyFileIsNotWrittenEvenByRoot) {
    const std::string Before = "[A]\nk=1\n";
    WriteIni(Before);
    chmod(IniFileName.c_str(), 0444);
    EXPECT_FALSE(WriteProfileString(IniFileName, "A", "k", "2"));
    EXPECT_FALSE(WriteProfileString(IniFileName, "B", "k", "2"));
    EXPECT_EQ(IniText(), Before);
    EXPECT_EQ(ModeOf(IniFileName), 0444u);
}

TEST_F(IniFileAccess, ReadOnlyDirectoryIsNotWritten) {
    const std::string Before = "[A]\nk=1\n";
    WriteIni(Before);
    chmod(Dir.c_str(), 0555);
    EXPECT_FALSE(WriteProfileString(IniFileName, "A", "k", "2"));
    EXPECT_FALSE(WriteProfileString(Dir + "/other.ini", "A", "k", "2"));
    // The folder is made writable again before the file is read and checked.
    chmod(Dir.c_str(), 0700);
    EXPECT_EQ(IniText(), Before);
    EXPECT_FALSE(std::filesystem::exists(Dir + "/other.ini"));
}

TEST_F(IniFileAccess, MissingDirectoryFails) {
    // A missing folder is not created along the way.
    EXPECT_FALSE(WriteProfileString(Dir + "/missing/settings.ini", "A", "k", "1"));
    EXPECT_FALSE(std::filesystem::exists(Dir + "/missing"));
}

TEST_F(IniFileAccess, EntriesThatWouldBreakTheFileAreRefused) {
    const std::string Before = "[A]\nk=1\n";
    WriteIni(Before);
    struct Entry {
        const char* Section;
        const char* Key;
        const char* Value;
    };
    // Each entry holds a line break, an = in the key, or a key that once trimmed reads as a
    // section header; any of them would change how the file parses.
    for (const auto& [Section, Key, Value] : {
             Entry{"A", "k", "1\nFirstRun=0"},
             Entry{"A", "k", "1\r"},
             Entry{"A\n", "k", "1"},
             Entry{"A", "k\r\nx", "1"},
             Entry{"A", "k=x", "1"},
             Entry{"A", " [B] ", "1"},
             Entry{"A", " k=x", "1"},
             Entry{"A", "[B]", "1"},
         }) {
        EXPECT_FALSE(WriteProfileString(IniFileName, Section, Key, Value)) << Key << "=" << Value;
    }
    EXPECT_EQ(IniText(), Before);
}

TEST_F(IniFileAccess, DirectoryOrPipeInPlaceOfTheFile) {
    // The unary + turns each captureless lambda into a plain function pointer, so both have one
    // type and fit one initializer list.
    for (const auto Make : {+[](const char* P) { return mkdir(P, 0700); },
                            +[](const char* P) { return mkfifo(P, 0600); }}) {
        ASSERT_EQ(Make(IniFileName.c_str()), 0);
        EXPECT_EQ(ReadProfileString(IniFileName, "A", "k"), "");
        EXPECT_FALSE(WriteProfileString(IniFileName, "A", "k", "1"));
        // Removed each round so the next Make can create the same name.
        std::filesystem::remove(IniFileName);
    }
}

TEST_F(IniFileAccess, WriteThroughSymbolicLinkKeepsTheLink) {
    const auto Real = Dir + "/real.ini";
    WriteFile(Real, "[A]\nk=1\n");
    std::filesystem::create_symlink(Real, IniFileName);
    // The write goes to the link's target and the link itself stays.
    ASSERT_TRUE(WriteProfileString(IniFileName, "A", "k", "2"));
    EXPECT_TRUE(std::filesystem::is_symlink(IniFileName));
    EXPECT_EQ(ReadFile(Real), "[A]\nk=2\n");
}

TEST_F(IniFileAccess, TenMegabyteLinesAreReadAndKept) {
    // 10 << 20 is 10485760 characters, used both as a junk line before the section and as a value.
    const std::string Long(10 << 20, 'x');
    const std::string Before = Long + "\n[S]\nk=" + Long + "\nz=1";
    WriteIni(Before);
    EXPECT_EQ(ReadProfileString(IniFileName, "S", "z"), "1");
    EXPECT_EQ(ReadProfileString(IniFileName, "S", "k"), std::string(2047, 'x'));
    ASSERT_TRUE(WriteProfileString(IniFileName, "S", "n", "2"));
    // Before ends without a newline, so the new key follows an added \n, and both long lines are
    // kept whole.
    EXPECT_EQ(IniText(), Before + "\nn=2\n");
}
