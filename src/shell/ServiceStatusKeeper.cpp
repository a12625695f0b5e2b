/*
 * Keeps the service's state and reports it to the manager. Set and ReportAgain take the lock and
 * call Report, which holds it while building the record with StatusRecord and sending it with
 * SetStatus, so reports leave in the order they were set. A failed send is passed to LogFailure as
 * text and is not returned.
 */
#include "shell/ServiceStatusKeeper.h"

#include "platform/WindowsErrors.h"

#include <utility>

namespace zz {

namespace {

constexpr std::uint32_t OwnInteractiveProcess = 0x110;
constexpr std::uint32_t AcceptStopPauseContinueShutdown = 7;
constexpr std::uint32_t WaitHintMs = 5000;

bool IsPending(TServiceState State) {
    return State == TServiceState::StartPending || State == TServiceState::StopPending ||
           State == TServiceState::ContinuePending || State == TServiceState::PausePending;
}

} // namespace

TServiceStatus StatusRecord(TServiceState State, std::uint32_t CheckPoint) {
    TServiceStatus Status;
    Status.ServiceType = OwnInteractiveProcess;
    Status.CurrentState = static_cast<std::uint32_t>(State);
    Status.ControlsAccepted =
        State == TServiceState::StartPending ? 0 : AcceptStopPauseContinueShutdown;
    Status.CheckPoint = CheckPoint;
    Status.WaitHint = WaitHintMs;
    return Status;
}

TServiceStatusKeeper::TServiceStatusKeeper(IServiceControlManager& Manager,
                                           TFailureLogger LogFailure)
    : Manager(Manager), LogFailure(std::move(LogFailure)) {}

void TServiceStatusKeeper::Set(TServiceState State) {
    std::lock_guard Guard(Lock);
    Current = State;
    Report();
}

void TServiceStatusKeeper::ReportAgain() {
    std::lock_guard Guard(Lock);
    Report();
}

TServiceState TServiceStatusKeeper::State() const {
    std::lock_guard Guard(Lock);
    return Current;
}

// A pending state reported again counts its check point up, so that the manager sees progress.
void TServiceStatusKeeper::Report() {
    const auto State = static_cast<std::uint32_t>(Current);
    // LastReported starts at 0, which matches no state, so the first report has check point 0.
    // StartPending reported twice gives 0, then 1; Running after it resets the count to 0.
    CheckPoint = IsPending(Current) && State == LastReported ? CheckPoint + 1 : 0;
    LastReported = State;
    if (const TServiceError Failure = Manager.SetStatus(StatusRecord(Current, CheckPoint)))
        LogFailure(SystemErrorText(*Failure));
}

} // namespace zz
