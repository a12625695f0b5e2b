#include "shell/EventLog.h"
#include "LogSocket.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

using namespace zz;

namespace {

const std::string Pid = std::to_string(getpid());

struct TRecorded {
    std::uint8_t EventType;
    std::string Message;
    bool operator==(const TRecorded&) const = default;
};

// Puts the process's sink back after each test.
class EventLog : public ::testing::Test {
protected:
    void SetUp() override { Default = SetEventSink(Recorder()); }
    void TearDown() override { SetEventSink(std::move(Default)); }

    TEventSink Recorder() {
        return [this](std::uint8_t EventType, std::string_view Message) {
            Recorded.push_back({EventType, std::string(Message)});
        };
    }

    TEventSink Default;
    std::vector<TRecorded> Recorded;
};

} // namespace

TEST_F(EventLog, KnownTypesReachTheSinkOthersNothing) {
    for (int EventType = 0; EventType <= 255; ++EventType)
        LogEvent("entry " + std::to_string(EventType), static_cast<std::uint8_t>(EventType));
    const std::vector<TRecorded> Expected = {{0, "entry 0"}, {1, "entry 1"}, {2, "entry 2"},
                                             {3, "entry 3"}, {4, "entry 4"}, {5, "entry 5"}};
    EXPECT_EQ(Recorded, Expected);
}

TEST_F(EventLog, SystemLogEntryOfEachType) {
    TLogSocket Log;
    SetEventSink(SystemLogSink(Log.Path()));
    const struct {
        std::uint8_t EventType;
        std::string Message;
        std::string Priority; // facility * 8 + severity
    } Cases[] = {
        {0, "check started", "<13>"},                                           // user.notice
        {1, "slow answer", "<12>"},                                             // user.warning
        {2, "Cannot connect to Velantis server", "<11>"},                       // user.err
        {3, "Thread creation error: Resource temporarily unavailable", "<14>"}, // user.info
        {4, "audit passed", "<86>"},                                            // authpriv.info
        {5, "audit refused", "<84>"},                                           // authpriv.warning
        {2, "", "<11>"},
    };
    for (const auto& Case : Cases) {
        LogEvent(Case.Message, Case.EventType);
        EXPECT_EQ(Log.Next(),
                  Case.Priority + "STAMP Velantis Zozuzizu[" + Pid + "]: " + Case.Message)
            << int(Case.EventType);
    }
    LogEvent("never written", 6);
    LogEvent("never written", 255);
    EXPECT_EQ(Log.Next(), std::nullopt);
}

TEST_F(EventLog, MissingLogSocketLeavesTheCallerUnaffected) {
    SetEventSink(SystemLogSink("/nonexistent-zz-dir/log"));
    EXPECT_NO_THROW(LogEvent("lost", 2));
}

TEST_F(EventLog, SetEventSinkReturnsThePreviousSink) {
    EXPECT_TRUE(static_cast<bool>(Default));
    TEventSink Previous = SetEventSink([](std::uint8_t, std::string_view) {});
    Previous(2, "through the returned sink");
    EXPECT_EQ(Recorded, (std::vector<TRecorded>{{2, "through the returned sink"}}));
}

TEST_F(EventLog, FailingOrEmptySinkStaysHidden) {
    SetEventSink([](std::uint8_t, std::string_view) { throw std::runtime_error("sink broke"); });
    EXPECT_NO_THROW(LogEvent("message", 2));
    SetEventSink(nullptr);
    EXPECT_NO_THROW(LogEvent("message", 2));
}
