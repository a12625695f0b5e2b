/*
 * Tests the system log and journal writers against a TLogSocket that receives their datagrams.
 * FormatSystemLogHead is checked on its own for the classic local head, "<priority>Mon dd hh:mm:ss
 * ident[pid]: ". WriteSystemLog is checked for one entry per call, silent loss on bad paths or a
 * full queue, cutting of overlong messages on character boundaries, and whole entries under
 * concurrent calls. WriteJournal is checked for journald's native field layout, including the
 * binary length form used for values containing a newline.
 */
#include "platform/SystemLog.h"
#include "LogSocket.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <barrier>
#include <filesystem>
#include <fstream>
#include <string>
#include <syslog.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace zz;

namespace {

// Contains a space, so the head and the SYSLOG_IDENTIFIER field must both keep it unchanged.
constexpr std::string_view Ident = "Velantis Zozuzizu";

const std::string Pid = std::to_string(getpid());

// Month is zero-based as in std::tm, so 0 is January and 11 is December. The year is left unset
// because the classic head does not show it.
std::tm LocalTimeOf(int Month, int Day, int Hour, int Minute, int Second) {
    std::tm Time{};
    Time.tm_mon = Month;
    Time.tm_mday = Day;
    Time.tm_hour = Hour;
    Time.tm_min = Minute;
    Time.tm_sec = Second;
    return Time;
}

// The length before a value in the binary form of journald's native protocol.
std::string LengthBytes(std::uint64_t Length) {
    // Eight bytes, least significant first: 12 gives 0x0C followed by seven zero bytes.
    std::string Bytes;
    for (int Byte = 0; Byte < 8; ++Byte)
        Bytes += static_cast<char>(Length >> (8 * Byte) & 0xFF);
    return Bytes;
}

// A journal entry of LOG_USER | LOG_ERR up to its message field.
const std::string ErrorFields = "PRIORITY=3\nSYSLOG_FACILITY=1\nSYSLOG_IDENTIFIER=Velantis "
                                "Zozuzizu\nSYSLOG_PID=" +
                                Pid + "\n";

// "x" and then two-byte characters (é), longer than any datagram: a cut on a character boundary
// keeps an odd length.
std::string OverlongMessage() {
    std::string Message = "x";
    // 1 + 2 × 2 MiB bytes, so every prefix that ends on a whole character has odd length.
    for (int Count = 0; Count < 2 * 1024 * 1024; ++Count)
        Message += "\xC3\xA9";
    return Message;
}

// How many datagrams a Unix socket queues before senders are refused.
std::size_t DatagramQueueLength() {
    std::size_t Length = 512;
    // The default of 512 remains when the file cannot be opened.
    std::ifstream("/proc/sys/net/unix/max_dgram_qlen") >> Length;
    return Length;
}

} // namespace

// LOG_USER|LOG_ERR is 8+3=11 and LOG_AUTHPRIV|LOG_WARNING is 80+4=84. Single-digit days are padded
// with a space, as in "Jan  5".
TEST(SystemLogFormat, HeadInClassicLocalLayout) {
    const struct {
        int Priority;
        std::tm Time;
        long ProcessId;
        std::string_view Head;
    } Cases[] = {
        {LOG_USER | LOG_ERR, LocalTimeOf(0, 5, 7, 3, 9), 4242,
         "<11>Jan  5 07:03:09 Velantis Zozuzizu[4242]: "},
        {LOG_AUTHPRIV | LOG_WARNING, LocalTimeOf(11, 31, 23, 59, 59), 1,
         "<84>Dec 31 23:59:59 Velantis Zozuzizu[1]: "},
        {LOG_KERN | LOG_EMERG, LocalTimeOf(8, 10, 0, 0, 0), 2147483647,
         "<0>Sep 10 00:00:00 Velantis Zozuzizu[2147483647]: "},
    };
    for (const auto& Case : Cases)
        EXPECT_EQ(FormatSystemLogHead(Case.Priority, Ident, Case.Time, Case.ProcessId), Case.Head);
}

TEST(SystemLog, EachCallSendsOneEntry) {
    TLogSocket Log;
    WriteSystemLog(Log.Path(), LOG_USER | LOG_ERR, Ident,
                   "An error has occured while loading data from server");
    // An empty message is still sent, as a head ending in ": ".
    WriteSystemLog(Log.Path(), LOG_USER | LOG_INFO, Ident, "");
    EXPECT_EQ(Log.Next(), "<11>STAMP Velantis Zozuzizu[" + Pid +
                              "]: An error has occured while loading data from server");
    EXPECT_EQ(Log.Next(), "<14>STAMP Velantis Zozuzizu[" + Pid + "]: ");
    EXPECT_EQ(Log.Next(), std::nullopt);
}

TEST(SystemLog, UndeliverableEntryReturnsNormally) {
    TLogSocket Log;
    const std::filesystem::path Dir = std::filesystem::path(Log.Path()).parent_path();
    std::ofstream(Dir / "file") << "not a socket";
    // Covers an empty path, a missing socket, a missing folder, a regular file, a folder, and a
    // 200-byte path longer than a Unix socket address can hold.
    const std::string Paths[] = {
        "",
        (Dir / "missing").string(),
        (Dir / "no-dir" / "log").string(),
        (Dir / "file").string(),
        Dir.string(),
        std::string(200, 'x'),
    };
    for (const std::string& Path : Paths) {
        EXPECT_NO_THROW(WriteSystemLog(Path, LOG_USER | LOG_ERR, Ident, "lost")) << Path;
        EXPECT_NO_THROW(WriteJournal(Path, LOG_USER | LOG_ERR, Ident, "lost")) << Path;
    }
    // None of the failed sends may reach the real socket.
    EXPECT_EQ(Log.Next(), std::nullopt);
}

// A log reader that falls behind fills its queue; the writer must neither block nor fail.
TEST(SystemLog, FullQueueNeitherBlocksNorFails) {
    TLogSocket Log;
    // Five more sends than the queue holds, so the last ones hit a full queue. A blocking writer
    // would hang the test here.
    const std::size_t Calls = DatagramQueueLength() + 5;
    for (std::size_t Call = 0; Call < Calls; ++Call)
        WriteSystemLog(Log.Path(), LOG_USER | LOG_ERR, Ident, std::to_string(Call));
    EXPECT_EQ(Log.Next(), "<11>STAMP Velantis Zozuzizu[" + Pid + "]: 0");
}

TEST(SystemLog, OverlongMessageIsCutOnACharacterNotDropped) {
    TLogSocket Log;
    const std::string Message = OverlongMessage();
    WriteSystemLog(Log.Path(), LOG_USER | LOG_ERR, Ident, Message);

    const std::optional<std::string> Entry = Log.Next();
    ASSERT_TRUE(Entry.has_value());
    const std::string Head = "<11>STAMP Velantis Zozuzizu[" + Pid + "]: ";
    ASSERT_EQ(Entry->substr(0, Head.size()), Head);
    const std::string Kept = Entry->substr(Head.size());
    EXPECT_FALSE(Kept.empty());
    EXPECT_LT(Kept.size(), Message.size());
    // An odd length proves the cut fell after a whole two-byte character.
    EXPECT_EQ(Kept.size() % 2, 1u);
    EXPECT_TRUE(Message.starts_with(Kept));
}

TEST(SystemLog, ConcurrentCallsEachArriveWhole) {
    constexpr int Threads = 8;
    constexpr int Rounds = 16;
    TLogSocket Log;
    // One round puts at most one datagram per thread in the queue, so it must hold all eight.
    ASSERT_LE(static_cast<std::size_t>(Threads), DatagramQueueLength());

    // Each round's entries are read before the next round starts, so that the socket queue
    // never overflows and every entry can be accounted for.
    std::vector<std::string> Received;
    // Runs once per round on one thread after all writers arrive. std::barrier requires its
    // completion function to be noexcept.
    auto Drain = [&]() noexcept {
        while (std::optional<std::string> Entry = Log.Next())
            Received.push_back(*Entry);
    };
    std::barrier RoundEnd(Threads, Drain);
    auto MessageOf = [](int Thread, int Round) {
        return "thread " + std::to_string(Thread) + " round " + std::to_string(Round) + " " +
               std::string(2000, static_cast<char>('a' + Thread));
    };
    std::vector<std::jthread> Writers;
    for (int Thread = 0; Thread < Threads; ++Thread) {
        Writers.emplace_back([&, Thread] {
            for (int Round = 0; Round < Rounds; ++Round) {
                WriteSystemLog(Log.Path(), LOG_USER | LOG_WARNING, Ident, MessageOf(Thread, Round));
                RoundEnd.arrive_and_wait();
            }
        });
    }
    // Destroying the jthreads joins them, so every round has been drained before comparing.
    Writers.clear();

    std::vector<std::string> Expected;
    for (int Thread = 0; Thread < Threads; ++Thread)
        for (int Round = 0; Round < Rounds; ++Round)
            Expected.push_back("<12>STAMP Velantis Zozuzizu[" + Pid +
                               "]: " + MessageOf(Thread, Round));
    // Arrival order across threads is arbitrary, so both lists are sorted.
    std::sort(Expected.begin(), Expected.end());
    std::sort(Received.begin(), Received.end());
    EXPECT_EQ(Received, Expected);
}

TEST(Journal, EntryInNativeProtocol) {
    // 11 + 289 = 300 bytes, which is the 0x012C little-endian length spelled out below.
    const std::string MultiLine = "first line\n" + std::string(289, 'y');
    const struct {
        int Priority;
        std::string_view Identifier;
        std::string Message;
        std::string Datagram;
    } Cases[] = {
        {LOG_USER | LOG_ERR, Ident, "An error has occured while loading data from server",
         ErrorFields + "MESSAGE=An error has occured while loading data from server\n"},
        {LOG_AUTHPRIV | LOG_WARNING, "TavrinService", "key=value: kept as it is",
         PlainJournalEntry(4, 10, "TavrinService", "key=value: kept as it is")},
        {LOG_KERN | LOG_EMERG, "zozuzizu-service", "",
         PlainJournalEntry(0, 0, "zozuzizu-service", "")},
        // A newline in a value takes the binary form: name, newline, 64-bit little-endian length.
        {LOG_USER | LOG_ERR, Ident, "first\nsecond",
         ErrorFields + "MESSAGE\n" + LengthBytes(12) + "first\nsecond\n"},
        {LOG_USER | LOG_ERR, Ident, MultiLine,
         ErrorFields + "MESSAGE\n" + std::string("\x2C\x01\0\0\0\0\0\0", 8) + MultiLine + "\n"},
        {LOG_USER | LOG_ERR, Ident, "\n", ErrorFields + "MESSAGE\n" + LengthBytes(1) + "\n\n"},
        {LOG_USER | LOG_INFO, "two\nlines", "text",
         "PRIORITY=6\nSYSLOG_FACILITY=1\nSYSLOG_IDENTIFIER\n" + LengthBytes(9) +
             "two\nlines\nSYSLOG_PID=" + Pid + "\nMESSAGE=text\n"},
    };
    TLogSocket Log;
    for (const auto& Case : Cases) {
        WriteJournal(Log.Path(), Case.Priority, Case.Identifier, Case.Message);
        EXPECT_EQ(Log.Next(), Case.Datagram) << Case.Message;
    }
    EXPECT_EQ(Log.Next(), std::nullopt);
}

// A cut message keeps its form, and in the binary form the length of what is kept.
TEST(Journal, OverlongMessageIsCutOnACharacterNotDropped) {
    // The second message swaps the leading x for a newline, forcing the binary form while keeping
    // an odd length.
    for (const std::string& Message : {OverlongMessage(), "\n" + OverlongMessage().substr(1)}) {
        const bool Binary = Message.starts_with('\n');
        SCOPED_TRACE(Binary ? "binary form" : "plain form");
        TLogSocket Log;
        WriteJournal(Log.Path(), LOG_USER | LOG_ERR, Ident, Message);

        const std::optional<std::string> Entry = Log.Next();
        ASSERT_TRUE(Entry.has_value());
        const std::string Head = ErrorFields + (Binary ? "MESSAGE\n" : "MESSAGE=");
        // In the binary form the eight length bytes sit between the name line and the kept text.
        const std::size_t KeptAt = Head.size() + (Binary ? 8 : 0);
        ASSERT_GT(Entry->size(), KeptAt);
        ASSERT_EQ(Entry->substr(0, Head.size()), Head);
        ASSERT_TRUE(Entry->ends_with('\n'));
        // Drops the trailing newline that ends the field.
        const std::string Kept = Entry->substr(KeptAt, Entry->size() - KeptAt - 1);
        if (Binary) {
            EXPECT_EQ(Entry->substr(Head.size(), 8), LengthBytes(Kept.size()));
        }
        EXPECT_GT(Kept.size(), 1u);
        EXPECT_LT(Kept.size(), Message.size());
        EXPECT_EQ(Kept.size() % 2, 1u);
        EXPECT_TRUE(Message.starts_with(Kept));
    }
}
