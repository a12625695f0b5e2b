// The service's state and its reports to the service manager.
#pragma once

#include "platform/ServiceControlManager.h"

#include <cstdint>
#include <functional>
#include <mutex>
#include <string_view>

namespace zz {

enum class TServiceState : std::uint32_t {
    Stopped = 1,
    StartPending,
    StopPending,
    Running,
    ContinuePending,
    PausePending,
    Paused
};

// The status record of State: an interactive service of its own process, accepting stop,
// pause, continue and shutdown unless start is pending, with a wait hint of 5000 ms.
TServiceStatus StatusRecord(TServiceState State, std::uint32_t CheckPoint);

// Keeps the current state, the state reported last and the check point. Any thread may set the
// state; the reports leave in the order the states were set.
class TServiceStatusKeeper {
public:
    using TFailureLogger = std::function<void(std::string_view Message)>;

    TServiceStatusKeeper(IServiceControlManager& Manager, TFailureLogger LogFailure);

    // Sets State and reports it, also when it is the current state.
    void Set(TServiceState State);
    // Reports the current state again.
    void ReportAgain();
    TServiceState State() const;

private:
    void Report(); // with Lock held

    IServiceControlManager& Manager;
    TFailureLogger LogFailure;
    mutable std::mutex Lock;
    TServiceState Current = TServiceState::Stopped;
    std::uint32_t LastReported = 0; // none yet
    std::uint32_t CheckPoint = 0;
};

} // namespace zz
