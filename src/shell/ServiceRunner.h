// The service while it runs under the service manager: service main, the service thread and
// its handling of control requests. Shared by the threads that run it, so that it outlives the
// host when the service is stopped without its threads ending.
#pragma once

#include "platform/ServiceControlManager.h"
#include "shell/HostLog.h"
#include "shell/ServiceControlQueue.h"
#include "shell/ServiceStatusKeeper.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zz {

class TServiceRunner : public std::enable_shared_from_this<TServiceRunner> {
public:
    TServiceRunner(IServiceControlManager& Manager, THostLogger WriteLog);

    // Called by the manager on a thread of its own, with the service's name first: registers
    // the control handler, reports start pending, runs the service thread to its end and
    // reports stopped.
    void ServiceMain(const std::vector<std::string>& Arguments);

    void SetState(TServiceState State) { Status.Set(State); }
    TServiceState State() const { return Status.State(); }

private:
    void ServiceThread();
    // Handles one request at a time until told to terminate.
    void ServiceExecute(bool& Terminated);
    void HandleControl(std::uint32_t Code, bool& Terminated);
    void LogFailure(std::string_view Action, std::string_view Message);
    void Log(std::string_view Message);

    IServiceControlManager& Manager;
    THostLogger WriteLog;
    TServiceStatusKeeper Status;
    TServiceControlQueue Queue;
};

} // namespace zz
