/*
 * Checks the service host and its helpers against TFakeServiceManager: switch parsing, the boxes
 * of install and uninstall runs, the status reports a start and each control code produce, and the
 * status keeper's check points. The fixture acts as the host's main thread: its TServiceHostApp
 * blocks RunMessageLoop until QuitMessageLoop sets Quit, and records boxes and log entries under
 * one mutex, since they can be called from threads other than the one running Run. Tests that send
 * controls run Host.Run on MainThread, wait for the three start reports, then drive
 * Manager.Control; the run ends once the host quits the loop after its stopped report.
 */
#include "shell/ServiceHost.h"
#include "FakeServiceManager.h"
#include "shell/ServiceSwitches.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

using namespace zz;
using zz::test::TFakeServiceManager;

namespace zz {

// Defined in zz, next to TServiceStatus, so gtest finds it by argument-dependent lookup and prints
// a failed status comparison as state, check point and accepted controls.
void PrintTo(const TServiceStatus& Status, std::ostream* Out) {
    *Out << "{state " << Status.CurrentState << ", check point " << Status.CheckPoint << ", accept "
         << Status.ControlsAccepted << "}";
}

} // namespace zz

namespace {

// One message box the host asked for; Error is the flag it passed to ShowMessageBox.
struct TBox {
    std::string Caption;
    std::string Text;
    bool Error = false;
    bool operator==(const TBox&) const = default;
};

// One log entry: the source name the host wrote under, and the message.
struct TEntry {
    std::string Source;
    std::string Message;
    bool operator==(const TEntry&) const = default;
};

// Text goes through PrintToString so that its \r\n shows escaped in failure output.
void PrintTo(const TBox& Box, std::ostream* Out) {
    *Out << "{" << Box.Caption << ", " << testing::PrintToString(Box.Text) << ", " << Box.Error
         << "}";
}

void PrintTo(const TEntry& Entry, std::ostream* Out) {
    *Out << "{" << Entry.Source << ", " << Entry.Message << "}";
}

// A status report as the manager must receive it.
TServiceStatus Report(TServiceState State, std::uint32_t CheckPoint = 0) {
    TServiceStatus Status;
    Status.ServiceType = 0x110;
    Status.CurrentState = static_cast<std::uint32_t>(State);
    // No controls are accepted while the start is pending; every other state accepts 7.
    Status.ControlsAccepted = State == TServiceState::StartPending ? 0 : 7;
    Status.CheckPoint = CheckPoint;
    Status.WaitHint = 5000;
    return Status;
}

// The reports of a start: start pending from service main and again from the service thread,
// then running.
const std::vector<TServiceStatus> StartReports = {Report(TServiceState::StartPending, 0),
                                                  Report(TServiceState::StartPending, 1),
                                                  Report(TServiceState::Running, 0)};

// The start's three reports followed by Reports, giving the record of a whole run.
std::vector<TServiceStatus> StartThen(std::vector<TServiceStatus> Reports) {
    std::vector<TServiceStatus> All = StartReports;
    All.insert(All.end(), Reports.begin(), Reports.end());
    return All;
}

// Status report failures are logged under the service's name, while the host's own errors, such as
// the connect failure or LogError, use the name passed as the host's third argument.
constexpr const char* ServiceSource = "TavrinService";

// A host over the fake manager, whose message loop the test's "main thread" runs until the
// host quits it. Boxes and log entries are recorded.
class ServiceHost : public ::testing::Test {
protected:
    // A test whose ASSERT fails returns before joining; joining here keeps a still joinable
    // std::thread from being destroyed, which would call std::terminate.
    ~ServiceHost() override {
        if (MainThread.joinable())
            MainThread.join();
    }

    TServiceHostApp App() {
        TServiceHostApp Result;
        // Blocks until QuitMessageLoop runs; Quit is never cleared here, so tests that run several
        // hosts on one fixture reset it after each run.
        Result.RunMessageLoop = [this] {
            std::unique_lock Guard(Lock);
            QuitPosted.wait(Guard, [this] { return Quit; });
        };
        Result.QuitMessageLoop = [this] {
            std::lock_guard Guard(Lock);
            Quit = true;
            QuitPosted.notify_all();
        };
        Result.ShowMessageBox = [this](const std::string& Caption, const std::string& Text,
                                       bool Error) {
            std::lock_guard Guard(Lock);
            Boxes.push_back({Caption, Text, Error});
        };
        Result.WriteLog = [this](std::string_view Source, std::string_view Message) {
            std::lock_guard Guard(Lock);
            Entries.push_back({std::string(Source), std::string(Message)});
            // Wakes LoggedWhen, which waits for a count of entries.
            EntryLogged.notify_all();
        };
        return Result;
    }

    void StartRun(std::vector<std::string> Arguments = {}) {
        // Arguments is captured by value because the thread outlives this call.
        MainThread = std::thread([this, Arguments] { Host.Run(Arguments); });
    }
    void RunToEnd(std::vector<std::string> Arguments = {}) {
        StartRun(std::move(Arguments));
        MainThread.join();
    }
    // The three start reports mean the host has reached running and accepts controls.
    void WaitUntilRunning() { ASSERT_TRUE(Manager.WaitForStatuses(StartReports.size())); }

    std::vector<TBox> ShownBoxes() {
        std::lock_guard Guard(Lock);
        return Boxes;
    }
    // The entries once Count are there; the stopped report's failure is logged after the
    // dispatcher has been released by the report.
    std::vector<TEntry> LoggedWhen(std::size_t Count) {
        std::unique_lock Guard(Lock);
        EntryLogged.wait_for(Guard, std::chrono::seconds(30),
                             [&] { return Entries.size() >= Count; });
        return Entries;
    }
    std::vector<TEntry> Logged() {
        std::lock_guard Guard(Lock);
        return Entries;
    }

    TFakeServiceManager Manager;
    std::mutex Lock;
    std::condition_variable QuitPosted;
    std::condition_variable EntryLogged;
    bool Quit = false;
    std::vector<TBox> Boxes;
    std::vector<TEntry> Entries;
    // Declared after Manager and after every field App's lambdas use, so those exist when the host
    // is built; the last two arguments are the source name for the host's own log entries and the
    // executable path registered on install.
    TServiceHost Host{Manager, App(), "zozuzizu", "/opt/velantis/zozuzizu"};
    std::thread MainThread;
};

} // namespace

// A switch is a whole argument: / or - followed by the name in any case. Install outranks
// uninstall when both are given, and silent combines with either; Expected holds the install,
// uninstall and silent flags in that order.
TEST(ServiceSwitches, WholeArgumentWithDashOrSlashInAnyCase) {
    const struct {
        std::vector<std::string> Arguments;
        TServiceSwitches Expected;
    } Cases[] = {
        {{"/install"}, {true, false, false}},
        {{"-INSTALL"}, {true, false, false}},
        {{"/Install"}, {true, false, false}},
        {{"install"}, {false, false, false}},
        {{"/installnow"}, {false, false, false}},
        {{"/"}, {false, false, false}},
        {{"--install"}, {false, false, false}},
        {{"\\install"}, {false, false, false}},
        {{"/uninstall", "-silent"}, {false, true, true}},
        {{"-UNINSTALL", "/INSTALL"}, {true, false, false}},
        {{"/install", "/uninstall", "/Silent"}, {true, false, true}},
        {{"/silent"}, {false, false, true}},
        {{"extra", "-uninstall", "words"}, {false, true, false}},
        {{}, {false, false, false}},
    };
    for (const auto& Case : Cases)
        EXPECT_EQ(ParseServiceSwitches(Case.Arguments), Case.Expected)
            << testing::PrintToString(Case.Arguments);
}

TEST_F(ServiceHost, InstallAndUninstallRunsShowTheirBoxes) {
    const std::string Display = "Service \"Velantis Zozuzizu\" failed to ";
    // Silent hides only the success box. An empty TServiceError means success, while 0 is a
    // failure without system text, hence the generic message; a failed Open shows an Application
    // Error box even when silent and calls neither CreateService nor DeleteService.
    const struct {
        std::vector<std::string> Arguments;
        TServiceError Open, Create, Delete;
        std::vector<std::string> Calls;
        std::vector<TBox> Boxes;
    } Cases[] = {
        {{"/INSTALL", "/SILENT"}, {}, {}, {}, {"Open", "CreateService TavrinService"}, {}},
        {{"-install"},
         {},
         {},
         {},
         {"Open", "CreateService TavrinService"},
         {{"Information", "Service installed successfully", false}}},
        {{"/install", "/uninstall"},
         {},
         {},
         {},
         {"Open", "CreateService TavrinService"},
         {{"Information", "Service installed successfully", false}}},
        {{"/install", "/silent"},
         {},
         1073,
         {},
         {"Open", "CreateService TavrinService"},
         {{"Error",
           Display + "install with error: \"System Error.  Code: 1073.\r\nThe specified "
                     "service already exists.\"",
           true}}},
        {{"/install"},
         {},
         0,
         {},
         {"Open", "CreateService TavrinService"},
         {{"Error", Display + "install with error: \"A call to an OS function failed\"", true}}},
        {{"/install"},
         {},
         5,
         {},
         {"Open", "CreateService TavrinService"},
         {{"Error",
           Display + "install with error: \"System Error.  Code: 5.\r\nAccess is denied.\"",
           true}}},
        {{"-uninstall"},
         {},
         {},
         1060,
         {"Open", "DeleteService TavrinService"},
         {{"Error",
           Display + "uninstall with error: \"System Error.  Code: 1060.\r\nThe specified "
                     "service does not exist as an installed service.\"",
           true}}},
        {{"/Uninstall"},
         {},
         {},
         {},
         {"Open", "DeleteService TavrinService"},
         {{"Information", "Service uninstalled successfully", false}}},
        {{"/uninstall", "-SILENT"}, {}, {}, {}, {"Open", "DeleteService TavrinService"}, {}},
        {{"/install", "/silent"},
         3,
         {},
         {},
         {"Open"},
         {{"Application Error", "The system cannot find the path specified.", true}}},
        {{"/uninstall"}, 5, {}, {}, {"Open"}, {{"Application Error", "Access is denied.", true}}},
    };
    for (const auto& Case : Cases) {
        TFakeServiceManager Fake;
        Fake.OpenResult = Case.Open;
        Fake.CreateResult = Case.Create;
        Fake.DeleteResult = Case.Delete;
        std::vector<TBox> Shown;
        // Each case builds its own fake and host; boxes go to Shown, while WriteLog still feeds
        // the fixture's Entries, checked empty after the loop.
        TServiceHostApp Boxes = App();
        Boxes.ShowMessageBox = [&](const std::string& Caption, const std::string& Text,
                                   bool Error) {
            Shown.push_back({Caption, Text, Error});
        };
        TServiceHost Registrar(Fake, Boxes, "zozuzizu", "/opt/velantis/zozuzizu");
        Registrar.Run(Case.Arguments);
        const std::string Name = testing::PrintToString(Case.Arguments);
        EXPECT_EQ(Fake.Calls(), Case.Calls) << Name;
        EXPECT_EQ(Shown, Case.Boxes) << Name;
    }
    EXPECT_TRUE(Logged().empty());
}

TEST_F(ServiceHost, InstallRegistersTheRunningExecutable) {
    // The registered binary path is the fourth argument given to the host.
    RunToEnd({"/install"});
    ASSERT_EQ(Manager.Created().size(), 1u);
    EXPECT_EQ(Manager.Created()[0].Name, "TavrinService");
    EXPECT_EQ(Manager.Created()[0].DisplayName, "Velantis Zozuzizu");
    EXPECT_EQ(Manager.Created()[0].BinaryPath, "/opt/velantis/zozuzizu");
}

TEST_F(ServiceHost, StartOutsideTheManagerLogsTheConnectErrorAndReturns) {
    // The dispatcher fails with 1063; the host turns that into the logged message below, reports
    // no status and shows no box.
    Manager.DispatcherResult = 1063;
    // Arguments that are no switches run the service.
    RunToEnd({"install", "/installnow"});
    EXPECT_EQ(Manager.Calls(), std::vector<std::string>{"StartDispatcher TavrinService"});
    EXPECT_EQ(Logged(), (std::vector<TEntry>{
                            {"zozuzizu",
                             "The service process could not connect to the service controller."}}));
    EXPECT_TRUE(ShownBoxes().empty());
    EXPECT_TRUE(Manager.Statuses().empty());
}

TEST_F(ServiceHost, ControlRequestsMoveTheStateAndReportIt) {
    using S = TServiceState;
    // Codes: 1 stop, 2 pause, 3 continue, 4 interrogate, 5 shutdown. Worked case {2, 4, 3, 4, 5}:
    // pause pending and paused, paused again for the interrogate, continue pending and running,
    // running again, then stop pending and stopped, after which Run returns.
    const struct {
        std::vector<std::uint32_t> Codes;
        std::vector<TServiceStatus> After;
    } Cases[] = {
        {{1}, {Report(S::StopPending), Report(S::Stopped)}},
        {{5}, {Report(S::StopPending), Report(S::Stopped)}},
        {{2, 3, 1},
         {Report(S::PausePending), Report(S::Paused), Report(S::ContinuePending),
          Report(S::Running), Report(S::StopPending), Report(S::Stopped)}},
        {{2, 4, 3, 4, 5},
         {Report(S::PausePending), Report(S::Paused), Report(S::Paused), Report(S::ContinuePending),
          Report(S::Running), Report(S::Running), Report(S::StopPending), Report(S::Stopped)}},
        // A user-defined code changes nothing and reports nothing.
        {{200, 4, 1}, {Report(S::Running), Report(S::StopPending), Report(S::Stopped)}},
    };
    for (const auto& Case : Cases) {
        TFakeServiceManager Fake;
        TServiceHost Service(Fake, App(), "zozuzizu", "/opt/velantis/zozuzizu");
        std::thread Main([&] { Service.Run({}); });
        ASSERT_TRUE(Fake.WaitForStatuses(StartReports.size()));
        for (const std::uint32_t Code : Case.Codes)
            Fake.Control(Code);
        Main.join();
        // The App lambdas share the fixture's Quit, which the finished run left set.
        Quit = false;
        EXPECT_EQ(Fake.Statuses(), StartThen(Case.After)) << testing::PrintToString(Case.Codes);
        EXPECT_EQ(Service.State(), S::Stopped);
    }
    EXPECT_TRUE(Logged().empty());
}

TEST_F(ServiceHost, PauseHoldsOnlyTheServiceThreadUntilTheNextRequest) {
    StartRun();
    WaitUntilRunning();
    Manager.Control(2);
    // Three start reports plus pause pending and paused.
    ASSERT_TRUE(Manager.WaitForStatuses(5));
    EXPECT_EQ(Host.State(), TServiceState::Paused);
    // The main thread's work goes on: the host answers and logs while the service is paused.
    Host.LogError("handler failed");
    Manager.Control(3);
    // Two more: continue pending and running.
    ASSERT_TRUE(Manager.WaitForStatuses(7));
    EXPECT_EQ(Host.State(), TServiceState::Running);
    // The stop lets the run end, so the join below returns.
    Manager.Control(1);
    MainThread.join();
    EXPECT_EQ(Logged(), (std::vector<TEntry>{{"zozuzizu", "handler failed"}}));
}

TEST_F(ServiceHost, StopCommandReportsStoppedAtOnceAndEndsTheRun) {
    StartRun();
    WaitUntilRunning();
    // Setting stopped directly reports only that, with no stop pending, and quits the message
    // loop.
    Host.SetState(TServiceState::Stopped);
    MainThread.join();
    EXPECT_EQ(Manager.Statuses(), StartThen({Report(TServiceState::Stopped)}));
    EXPECT_EQ(Host.State(), TServiceState::Stopped);
    EXPECT_TRUE(Logged().empty());
}

TEST_F(ServiceHost, FailedReportsAreLoggedAndTheServiceGoesOn) {
    // Every report fails with 5; each failure is logged under the service's name as the system
    // text, and the run carries on.
    Manager.StatusResult = 5;
    StartRun();
    WaitUntilRunning();
    Manager.Control(1);
    MainThread.join();
    // Three start reports, stop pending and stopped, each recorded though each failed.
    EXPECT_EQ(Manager.Statuses().size(), 5u);
    EXPECT_EQ(LoggedWhen(5), std::vector<TEntry>(5, {ServiceSource, "Access is denied."}));
}

TEST_F(ServiceHost, ErrorsInTheServiceThreadsAreLoggedAndTheServiceStops) {
    using S = TServiceState;
    // ThrowOnReport is the index of the report that throws. That report is missing from Statuses,
    // the host reports stopped instead, and the log names the phase: execute when report 0 or 2
    // fails, start when the service thread's report 1 fails.
    const struct {
        std::size_t FailingReport;
        std::vector<TServiceStatus> Reports;
        std::string Logged;
    } Cases[] = {
        // Service main's start pending.
        {0, {Report(S::Stopped)}, "Service failed on execute: status refused"},
        // The service thread's start pending.
        {1,
         {Report(S::StartPending), Report(S::Stopped)},
         "Service failed on start: status refused"},
        // Running.
        {2,
         {Report(S::StartPending), Report(S::StartPending, 1), Report(S::Stopped)},
         "Service failed on execute: status refused"},
    };
    for (const auto& Case : Cases) {
        TFakeServiceManager Fake;
        Fake.ThrowOnReport = Case.FailingReport;
        std::vector<TEntry> Entries;
        TServiceHostApp Recording = App();
        Recording.WriteLog = [&](std::string_view Source, std::string_view Message) {
            Entries.push_back({std::string(Source), std::string(Message)});
        };
        TServiceHost Service(Fake, Recording, "zozuzizu", "/opt/velantis/zozuzizu");
        // Called on the test's own thread: the failure stops the service, so the run returns
        // without any control.
        Service.Run({});
        Quit = false;
        EXPECT_EQ(Fake.Statuses(), Case.Reports) << Case.FailingReport;
        EXPECT_EQ(Entries, (std::vector<TEntry>{{ServiceSource, Case.Logged}}))
            << Case.FailingReport;
    }
}

TEST_F(ServiceHost, AFailedRequestRestoresTheStateBeforeItExceptShutdown) {
    using S = TServiceState;
    // For codes 1 to 4 the request's first report fails and is dropped, the state before the
    // request is restored and reported as running, and the stop sent next gives its two reports.
    const struct {
        std::uint32_t Code;
        std::vector<TServiceStatus> After; // the failed request's reports, then a stop's
        std::string Logged;
    } Cases[] = {
        {1,
         {Report(S::Running), Report(S::StopPending), Report(S::Stopped)},
         "Service failed on stop: status refused"},
        {2,
         {Report(S::Running), Report(S::StopPending), Report(S::Stopped)},
         "Service failed on pause: status refused"},
        {3,
         {Report(S::Running), Report(S::StopPending), Report(S::Stopped)},
         "Service failed on continue: status refused"},
        {4,
         {Report(S::Running), Report(S::StopPending), Report(S::Stopped)},
         "Service failed on interrogate: status refused"},
        // No state is restored; the stop that follows repeats the stop pending attempted.
        {5,
         {Report(S::StopPending, 1), Report(S::Stopped)},
         "Service failed on shutdown: status refused"},
    };
    for (const auto& Case : Cases) {
        TFakeServiceManager Fake;
        // The first report after the start fails, whichever request it belongs to.
        Fake.ThrowOnReport = StartReports.size();
        std::vector<TEntry> Entries;
        std::mutex EntriesLock;
        TServiceHostApp Recording = App();
        Recording.WriteLog = [&](std::string_view Source, std::string_view Message) {
            std::lock_guard Guard(EntriesLock);
            Entries.push_back({std::string(Source), std::string(Message)});
        };
        TServiceHost Service(Fake, Recording, "zozuzizu", "/opt/velantis/zozuzizu");
        std::thread Main([&] { Service.Run({}); });
        ASSERT_TRUE(Fake.WaitForStatuses(StartReports.size()));
        Fake.Control(Case.Code);
        // A stop after each case's failed request lets the run end.
        Fake.Control(1);
        Main.join();
        Quit = false;
        EXPECT_EQ(Fake.Statuses(), StartThen(Case.After)) << Case.Code;
        EXPECT_EQ(Entries, (std::vector<TEntry>{{ServiceSource, Case.Logged}})) << Case.Code;
    }
}

TEST(ServiceStatusKeeper, CheckPointCountsARepeatedPendingState) {
    using S = TServiceState;
    TFakeServiceManager Fake;
    // Reports go straight to the fake; the log callback discards any failure text.
    TServiceStatusKeeper Keeper(Fake, [](std::string_view) {});
    // The check point grows by one each time the same pending state is set or reported again, and
    // falls back to 0 on any other state: start pending goes 0, 1, 2; running, paused and stopped
    // stay 0 when repeated; stop pending after stopped starts at 0.
    const struct {
        std::optional<S> Set; // nothing: the current state is reported again
        std::uint32_t CheckPoint;
    } Steps[] = {
        {S::StartPending, 0}, {S::StartPending, 1},    {std::nullopt, 2},    {S::Running, 0},
        {std::nullopt, 0},    {S::Running, 0},         {S::PausePending, 0}, {S::Paused, 0},
        {std::nullopt, 0},    {S::ContinuePending, 0}, {std::nullopt, 1},    {S::Running, 0},
        {S::StopPending, 0},  {S::StopPending, 1},     {S::StopPending, 2},  {S::Stopped, 0},
        {S::Stopped, 0},      {S::StopPending, 0},
    };
    for (const auto& Step : Steps) {
        if (Step.Set)
            Keeper.Set(*Step.Set);
        else
            Keeper.ReportAgain();
    }
    const std::vector<TServiceStatus> Reports = Fake.Statuses();
    // Every Set and every ReportAgain sends exactly one report, a repeated stopped included.
    ASSERT_EQ(Reports.size(), std::size(Steps));
    for (std::size_t Index = 0; Index < Reports.size(); ++Index)
        EXPECT_EQ(Reports[Index].CheckPoint, Steps[Index].CheckPoint) << "step " << Index;
}
