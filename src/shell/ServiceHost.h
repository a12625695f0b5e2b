// The service host: handles the command line's switches, or runs the process as the service
// under the service control manager with the main thread's message loop.
#pragma once

#include "platform/ServiceControlManager.h"
#include "shell/HostLog.h"
#include "shell/ServiceRegistration.h"
#include "shell/ServiceStatusKeeper.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zz {

class TServiceRunner;

// What the host needs of the application.
struct TServiceHostApp {
    std::function<void()> RunMessageLoop;  // main thread: returns after QuitMessageLoop
    std::function<void()> QuitMessageLoop; // any thread: ends the loop, also before it runs
    TShowMessageBox ShowMessageBox;        // modal box, main thread
    THostLogger WriteLog = LogHostError;   // the host's and the service's error entries
};

class TServiceHost {
public:
    // ExeFileName is the executable's file name with extension, the source of the host's own
    // log entries; ExePath its full path, which an install registers.
    TServiceHost(IServiceControlManager& Manager, TServiceHostApp App, std::string ExeFileName,
                 std::string ExePath);

    // Installs or uninstalls when Arguments (without the program's name) ask for it; else runs
    // the service and the message loop until the service has stopped or the process was not
    // started by the service manager. Returns when the process is to end.
    void Run(const std::vector<std::string>& Arguments);

    // Any thread; each change is reported to the manager.
    void SetState(TServiceState State);
    TServiceState State() const;

    // Logs an error under the executable's file name, such as one escaping a handler on the
    // main thread.
    void LogError(std::string_view Message);

private:
    IServiceControlManager& Manager;
    TServiceHostApp App;
    std::string ExeFileName;
    std::string ExePath;
    std::shared_ptr<TServiceRunner> Runner;
};

} // namespace zz
