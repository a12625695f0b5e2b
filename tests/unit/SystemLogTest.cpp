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

constexpr std::string_view Ident = "Velantis Zozuzizu";

const std::string Pid = std::to_string(getpid());

std::tm LocalTimeOf(int Month, int Day, int Hour, int Minute, int Second) {
    std::tm Time{};
    Time.tm_mon = Month;
    Time.tm_mday = Day;
    Time.tm_hour = Hour;
    Time.tm_min = Minute;
    Time.tm_sec = Second;
    return Time;
}

// How many datagrams a Unix socket queues before senders are refused.
std::size_t DatagramQueueLength() {
    std::size_t Length = 512;
    std::ifstream("/proc/sys/net/unix/max_dgram_qlen") >> Length;
    return Length;
}

} // namespace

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
    const std::string Paths[] = {
        "",
        (Dir / "missing").string(),
        (Dir / "no-dir" / "log").string(),
        (Dir / "file").string(),
        Dir.string(),
        std::string(200, 'x'),
    };
    for (const std::string& Path : Paths)
        EXPECT_NO_THROW(WriteSystemLog(Path, LOG_USER | LOG_ERR, Ident, "lost")) << Path;
    EXPECT_EQ(Log.Next(), std::nullopt);
}

// A log reader that falls behind fills its queue; the writer must neither block nor fail.
TEST(SystemLog, FullQueueNeitherBlocksNorFails) {
    TLogSocket Log;
    const std::size_t Calls = DatagramQueueLength() + 5;
    for (std::size_t Call = 0; Call < Calls; ++Call)
        WriteSystemLog(Log.Path(), LOG_USER | LOG_ERR, Ident, std::to_string(Call));
    EXPECT_EQ(Log.Next(), "<11>STAMP Velantis Zozuzizu[" + Pid + "]: 0");
}

TEST(SystemLog, OverlongMessageIsCutOnACharacterNotDropped) {
    TLogSocket Log;
    // "x" and then two-byte characters (é): a cut on a character boundary keeps an odd length.
    std::string Message = "x";
    for (int Count = 0; Count < 2 * 1024 * 1024; ++Count)
        Message += "\xC3\xA9";
    WriteSystemLog(Log.Path(), LOG_USER | LOG_ERR, Ident, Message);

    const std::optional<std::string> Entry = Log.Next();
    ASSERT_TRUE(Entry.has_value());
    const std::string Head = "<11>STAMP Velantis Zozuzizu[" + Pid + "]: ";
    ASSERT_EQ(Entry->substr(0, Head.size()), Head);
    const std::string Kept = Entry->substr(Head.size());
    EXPECT_FALSE(Kept.empty());
    EXPECT_LT(Kept.size(), Message.size());
    EXPECT_EQ(Kept.size() % 2, 1u);
    EXPECT_TRUE(Message.starts_with(Kept));
}

TEST(SystemLog, ConcurrentCallsEachArriveWhole) {
    constexpr int Threads = 8;
    constexpr int Rounds = 16;
    TLogSocket Log;
    ASSERT_LE(static_cast<std::size_t>(Threads), DatagramQueueLength());

    // Each round's entries are read before the next round starts, so that the socket queue
    // never overflows and every entry can be accounted for.
    std::vector<std::string> Received;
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
    Writers.clear();

    std::vector<std::string> Expected;
    for (int Thread = 0; Thread < Threads; ++Thread)
        for (int Round = 0; Round < Rounds; ++Round)
            Expected.push_back("<12>STAMP Velantis Zozuzizu[" + Pid +
                               "]: " + MessageOf(Thread, Round));
    std::sort(Expected.begin(), Expected.end());
    std::sort(Received.begin(), Received.end());
    EXPECT_EQ(Received, Expected);
}
