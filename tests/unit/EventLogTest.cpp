/*
 * Tests the process-wide event sink that LogEvent and LogHostError write through. A fixture swaps
 * in a recorder and puts the previous sink back afterwards. The journal and syslog sinks are
 * pointed at TLogSocket listeners, whose Next returns each received entry in turn or nullopt once
 * none is left. The tests cover which event types pass, the source used as identifier, the syslog
 * priority per type, and the environment variables that steer the default sink. They also check
 * that a failing or empty sink never reaches the caller.
 */
#include "shell/EventLog.h"
#include "LogSocket.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

using namespace zz;

namespace {

// The source LogEvent files its own entries under, as the expected records and log lines show.
constexpr std::string_view Source = "Velantis Zozuzizu";

// Syslog lines carry this process's id in brackets after the identifier.
const std::string Pid = std::to_string(getpid());

struct TRecorded {
    std::string Source;
    std::uint8_t EventType;
    std::string Message;
    bool operator==(const TRecorded&) const = default;
};

// Puts the process's sink back after each test.
class EventLog : public ::testing::Test {
protected:
    // Keeps the sink that was installed so TearDown can put it back; without that, the recorder,
    // which captures this fixture, would outlive it.
    void SetUp() override { Default = SetEventSink(Recorder()); }
    void TearDown() override { SetEventSink(std::move(Default)); }

    TEventSink Recorder() {
        // The views are copied into strings because they are only known to be valid during the
        // call.
        return [this](std::string_view Source, std::uint8_t EventType, std::string_view Message) {
            Recorded.push_back({std::string(Source), EventType, std::string(Message)});
        };
    }

    TEventSink Default;
    std::vector<TRecorded> Recorded;
};

// The entries of the three sources: the notifier's own, and the service host's under the
// executable's file name and under the service object's name.
void LogOfEachSource() {
    LogEvent("Cannot connect to Velantis server", 2);
    LogHostError("zozuzizu-service", "dispatcher failed");
    LogHostError("TavrinService", "service thread failed");
}

// Sets or clears the redirections of the default sink, restoring them afterwards.
class EventLogEnvironment : public EventLog {
protected:
    // Saves only the variables that are set before the test changes them.
    void SetUp() override {
        EventLog::SetUp();
        for (const char* Name : Names)
            if (const char* Value = std::getenv(Name))
                Saved.emplace_back(Name, Value);
    }
    // Unsets both first, then restores the saved ones, so a variable that was unset before the
    // test is unset again.
    void TearDown() override {
        for (const char* Name : Names)
            unsetenv(Name);
        for (const auto& [Name, Value] : Saved)
            setenv(Name.c_str(), Value.c_str(), 1);
        EventLog::TearDown();
    }

    // nullopt unsets the variable, while an empty string sets it to empty, which the default sink
    // takes as discarding.
    static void Redirect(const char* Name, const std::optional<std::string>& Path) {
        if (Path)
            setenv(Name, Path->c_str(), 1);
        else
            unsetenv(Name);
    }

    static constexpr const char* Names[] = {"ZOZUZIZU_JOURNAL_SOCKET", "ZOZUZIZU_SYSLOG_SOCKET"};
    std::vector<std::pair<std::string, std::string>> Saved;
};

} // namespace

TEST_F(EventLog, KnownTypesReachTheSinkOthersNothing) {
    // The counter is an int because a std::uint8_t counter would wrap from 255 to 0 and never fail
    // the <= 255 test.
    for (int EventType = 0; EventType <= 255; ++EventType)
        LogEvent("entry " + std::to_string(EventType), static_cast<std::uint8_t>(EventType));
    std::vector<TRecorded> Expected;
    for (std::uint8_t EventType = 0; EventType <= 5; ++EventType)
        Expected.push_back({std::string(Source), EventType, "entry " + std::to_string(EventType)});
    // Only types 0 to 5 reach the sink, each once and in order; 6 to 255 are dropped before it.
    EXPECT_EQ(Recorded, Expected);
}

TEST_F(EventLog, HostErrorsUnderTheirOwnSource) {
    LogOfEachSource();
    // LogHostError files these entries as type 2, even with an empty source and message.
    LogHostError("", "");
    const std::vector<TRecorded> Expected = {
        {std::string(Source), 2, "Cannot connect to Velantis server"},
        {"zozuzizu-service", 2, "dispatcher failed"},
        {"TavrinService", 2, "service thread failed"},
        {"", 2, ""},
    };
    EXPECT_EQ(Recorded, Expected);
}

TEST_F(EventLog, EntryOfEachTypeInBothLogs) {
    TLogSocket Journal;
    TLogSocket SystemLog;
    const struct {
        std::uint8_t EventType;
        std::string Message;
        // For example, type 4 is authpriv.info: 10 * 8 + 6 = 86, so the line starts with <86>.
        std::string Priority; // facility * 8 + severity
        int Severity;
        int Facility;
    } Cases[] = {
        {0, "check started", "<13>", 5, 1},                     // user.notice
        {1, "slow answer", "<12>", 4, 1},                       // user.warning
        {2, "Cannot connect to Velantis server", "<11>", 3, 1}, // user.err
        {3, "Thread creation error: Resource temporarily unavailable", "<14>", 6, 1}, // user.info
        {4, "audit passed", "<86>", 6, 10},  // authpriv.info
        {5, "audit refused", "<84>", 4, 10}, // authpriv.warning
        {2, "", "<11>", 3, 1},
    };
    for (const auto& Case : Cases) {
        // Each sink is set anew for each case, and each Next call takes the one entry its LogEvent
        // sent.
        SetEventSink(JournalSink(Journal.Path()));
        LogEvent(Case.Message, Case.EventType);
        EXPECT_EQ(Journal.Next(),
                  PlainJournalEntry(Case.Severity, Case.Facility, Source, Case.Message))
            << int(Case.EventType);
        SetEventSink(SystemLogSink(SystemLog.Path()));
        LogEvent(Case.Message, Case.EventType);
        EXPECT_EQ(SystemLog.Next(),
                  Case.Priority + "STAMP Velantis Zozuzizu[" + Pid + "]: " + Case.Message)
            << int(Case.EventType);
    }
    // Types 6 and 255 write to neither log; the nullopt checks below show nothing was queued.
    for (TEventSink Sink : {JournalSink(Journal.Path()), SystemLogSink(SystemLog.Path())}) {
        SetEventSink(Sink);
        LogEvent("never written", 6);
        LogEvent("never written", 255);
    }
    EXPECT_EQ(Journal.Next(), std::nullopt);
    EXPECT_EQ(SystemLog.Next(), std::nullopt);
}

// The host-error sources become the identifier just as the notifier's own source does, in both
// formats, with the severity 3 and facility 1 of type 2.
TEST_F(EventLog, EachSourceIsTheIdentifierInBothLogs) {
    TLogSocket Journal;
    SetEventSink(JournalSink(Journal.Path()));
    LogOfEachSource();
    EXPECT_EQ(Journal.Next(), PlainJournalEntry(3, 1, Source, "Cannot connect to Velantis server"));
    EXPECT_EQ(Journal.Next(), PlainJournalEntry(3, 1, "zozuzizu-service", "dispatcher failed"));
    EXPECT_EQ(Journal.Next(), PlainJournalEntry(3, 1, "TavrinService", "service thread failed"));
    EXPECT_EQ(Journal.Next(), std::nullopt);

    TLogSocket SystemLog;
    SetEventSink(SystemLogSink(SystemLog.Path()));
    LogOfEachSource();
    EXPECT_EQ(SystemLog.Next(),
              "<11>STAMP Velantis Zozuzizu[" + Pid + "]: Cannot connect to Velantis server");
    EXPECT_EQ(SystemLog.Next(), "<11>STAMP zozuzizu-service[" + Pid + "]: dispatcher failed");
    EXPECT_EQ(SystemLog.Next(), "<11>STAMP TavrinService[" + Pid + "]: service thread failed");
    EXPECT_EQ(SystemLog.Next(), std::nullopt);
}

// The default sink writes where the environment points it; with only a classic socket named,
// in the classic layout there and nowhere else; an empty path discards the entries.
TEST_F(EventLogEnvironment, DefaultSinkFollowsTheRedirections) {
    TLogSocket Journal;
    TLogSocket SystemLog;
    const std::vector<std::string> JournalEntries = {
        PlainJournalEntry(3, 1, Source, "Cannot connect to Velantis server"),
        PlainJournalEntry(3, 1, "zozuzizu-service", "dispatcher failed"),
        PlainJournalEntry(3, 1, "TavrinService", "service thread failed"),
    };
    const std::vector<std::string> SystemLogEntries = {
        "<11>STAMP Velantis Zozuzizu[" + Pid + "]: Cannot connect to Velantis server",
        "<11>STAMP zozuzizu-service[" + Pid + "]: dispatcher failed",
        "<11>STAMP TavrinService[" + Pid + "]: service thread failed",
    };
    enum TWhere { ToJournal, ToSystemLog, Nowhere };
    // A journal variable that is set wins even when empty, as the last case shows; an empty path
    // drops the entries rather than falling back to the other log.
    const struct {
        std::optional<std::string> JournalPath;
        std::optional<std::string> SystemLogPath;
        TWhere Where;
    } Cases[] = {
        {Journal.Path(), std::nullopt, ToJournal},
        {Journal.Path(), SystemLog.Path(), ToJournal},
        {std::nullopt, SystemLog.Path(), ToSystemLog},
        {std::nullopt, "", Nowhere},
        {"", SystemLog.Path(), Nowhere},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.JournalPath.value_or("(unset)") + ", " +
                     Case.SystemLogPath.value_or("(unset)"));
        Redirect("ZOZUZIZU_JOURNAL_SOCKET", Case.JournalPath);
        Redirect("ZOZUZIZU_SYSLOG_SOCKET", Case.SystemLogPath);
        // The default sink is built after both variables are set, so it reflects this case's
        // environment.
        SetEventSink(DefaultEventSink());
        LogOfEachSource();
        if (Case.Where == ToJournal) {
            for (const std::string& Entry : JournalEntries)
                EXPECT_EQ(Journal.Next(), Entry);
        }
        if (Case.Where == ToSystemLog) {
            for (const std::string& Entry : SystemLogEntries)
                EXPECT_EQ(SystemLog.Next(), Entry);
        }
        // Both sockets must be empty after each case, so an entry sent to the wrong log, or sent
        // at all when discarding, fails here.
        EXPECT_EQ(Journal.Next(), std::nullopt);
        EXPECT_EQ(SystemLog.Next(), std::nullopt);
    }
}

TEST_F(EventLog, MissingLogSocketLeavesTheCallerUnaffected) {
    for (TEventSink Sink :
         {SystemLogSink("/nonexistent-zz-dir/log"), JournalSink("/nonexistent-zz-dir/socket")}) {
        SetEventSink(Sink);
        EXPECT_NO_THROW(LogEvent("lost", 2));
        EXPECT_NO_THROW(LogHostError("TavrinService", "lost"));
    }
}

TEST_F(EventLog, SetEventSinkReturnsThePreviousSink) {
    // The SetEventSink call in SetUp handed back a non-empty callable.
    EXPECT_TRUE(static_cast<bool>(Default));
    TEventSink Previous = SetEventSink([](std::string_view, std::uint8_t, std::string_view) {});
    // The sink handed back is the recorder installed by SetUp, so calling it directly still
    // records.
    Previous("TavrinService", 2, "through the returned sink");
    EXPECT_EQ(Recorded,
              (std::vector<TRecorded>{{"TavrinService", 2, "through the returned sink"}}));
}

TEST_F(EventLog, FailingOrEmptySinkStaysHidden) {
    // A sink that throws, and then no sink at all, must both leave LogEvent and LogHostError
    // without an exception.
    SetEventSink([](std::string_view, std::uint8_t, std::string_view) {
        throw std::runtime_error("sink broke");
    });
    EXPECT_NO_THROW(LogEvent("message", 2));
    EXPECT_NO_THROW(LogHostError("TavrinService", "message"));
    SetEventSink(nullptr);
    EXPECT_NO_THROW(LogEvent("message", 2));
    EXPECT_NO_THROW(LogHostError("TavrinService", "message"));
}
