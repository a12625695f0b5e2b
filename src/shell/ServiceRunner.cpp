/*
 * Runs the service for the manager. ServiceMain registers a handler that posts each control code
 * into Queue, then starts ServiceThread and joins it, so ServiceMain returns only once that thread
 * has ended, and then reports Stopped. ServiceThread reports Running and hands queued codes to
 * HandleControl until a stop or shutdown sets Terminated. Both threads report through the one
 * locked Status. Every failure is logged under the service's name instead of escaping.
 * shared_from_this requires the runner to be owned by a shared_ptr before ServiceMain is called.
 */
#include "shell/ServiceRunner.h"

#include "platform/SameText.h"
#include "platform/WindowsErrors.h"
#include "shell/ServiceProperties.h"

#include <exception>
#include <thread>
#include <utility>

namespace zz {

namespace {

constexpr std::uint32_t ControlStop = 1;
constexpr std::uint32_t ControlPause = 2;
constexpr std::uint32_t ControlContinue = 3;
constexpr std::uint32_t ControlInterrogate = 4;
constexpr std::uint32_t ControlShutdown = 5;

// The action words of the requests 1 to 5, in code order.
constexpr std::string_view ControlActions[] = {"stop", "pause", "continue", "interrogate",
                                               "shutdown"};

} // namespace

TServiceRunner::TServiceRunner(IServiceControlManager& Manager, THostLogger WriteLog)
    : Manager(Manager), WriteLog(std::move(WriteLog)),
      Status(Manager, [this](std::string_view Message) { Log(Message); }) {}

void TServiceRunner::ServiceMain(const std::vector<std::string>& Arguments) {
    // An empty argument list or another service's name ends the call before any handler is
    // registered or any status is reported.
    if (Arguments.empty() || !SameText(Arguments[0], ServiceName))
        return;
    // The handler holds the runner, as the dispatcher may call it after the host has gone.
    const TServiceError Failure = Manager.RegisterControlHandler(
        ServiceName, [Self = shared_from_this()](std::uint32_t Code) { Self->Queue.Post(Code); });
    if (Failure) {
        Log(SystemErrorText(*Failure));
        return;
    }
    try {
        Status.Set(TServiceState::StartPending);
        // The thread gets its own shared_ptr to the runner; join blocks the manager's thread until
        // the service is done.
        std::thread(&TServiceRunner::ServiceThread, shared_from_this()).join();
    } catch (const std::exception& Error) {
        LogFailure("execute", Error.what());
    }
    // Stopped is reported even after a failed start or run, in its own try so that a failing
    // report is logged rather than thrown out of ServiceMain.
    try {
        Status.Set(TServiceState::Stopped);
    } catch (const std::exception& Error) {
        LogFailure("execute", Error.what());
    }
}

void TServiceRunner::ServiceThread() {
    try {
        // Reporting StartPending a second time makes the keeper count the check point up from 0 to
        // 1.
        Status.Set(TServiceState::StartPending);
    } catch (const std::exception& Error) {
        LogFailure("start", Error.what());
        // Without Running the thread ends here, and ServiceMain then reports Stopped.
        return;
    }
    try {
        Status.Set(TServiceState::Running);
        bool Terminated = false;
        ServiceExecute(Terminated);
        // Requests that came with or after the last one are still answered.
        while (const std::optional<std::uint32_t> Code = Queue.TryTake())
            HandleControl(*Code, Terminated);
    } catch (const std::exception& Error) {
        LogFailure("execute", Error.what());
    }
}

void TServiceRunner::ServiceExecute(bool& Terminated) {
    while (!Terminated)
        HandleControl(Queue.Take(), Terminated);
}

void TServiceRunner::HandleControl(std::uint32_t Code, bool& Terminated) {
    // Kept so that a failed request can put back the state reported before it.
    const TServiceState Before = Status.State();
    try {
        switch (Code) {
        case ControlStop:
        case ControlShutdown:
            Status.Set(TServiceState::StopPending);
            Terminated = true;
            break;
        case ControlPause:
            Status.Set(TServiceState::PausePending);
            Status.Set(TServiceState::Paused);
            // Only this thread pauses; the next request resumes it. A stopping service is not
            // held up.
            if (!Terminated)
                Queue.Suspend();
            break;
        case ControlContinue:
            Status.Set(TServiceState::ContinuePending);
            Status.Set(TServiceState::Running);
            break;
        case ControlInterrogate:
            Status.ReportAgain();
            break;
        default:
            break;
        }
    } catch (const std::exception& Error) {
        // A failed shutdown leaves the state where the failure left it. Any other failed request
        // restores Before, and a failure of that restore is dropped.
        if (Code != ControlShutdown) {
            try {
                Status.Set(Before);
            } catch (const std::exception&) {
                // The request's own failure is the one logged below.
            }
        }
        // Codes 1 to 5 index ControlActions from zero: code 2 logs "Service failed on pause:
        // <message>".
        if (Code >= ControlStop && Code <= ControlShutdown)
            LogFailure(ControlActions[Code - 1], Error.what());
        else
            Log("Service failed in custom message(" + std::to_string(Code) + "): " + Error.what());
    }
}

void TServiceRunner::LogFailure(std::string_view Action, std::string_view Message) {
    std::string Text = "Service failed on ";
    Text.append(Action);
    Text += ": ";
    Text.append(Message);
    Log(Text);
}

void TServiceRunner::Log(std::string_view Message) {
    // Service entries go under the service's name, not under the executable's file name.
    WriteLog(ServiceName, Message);
}

} // namespace zz
