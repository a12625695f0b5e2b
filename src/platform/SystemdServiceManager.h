// The service control manager realised by the systemd user manager. A service is registered
// as an enabled user unit of the graphical session; it runs under the manager when started
// with NOTIFY_SOCKET set, reports its status over the notify protocol and takes control
// requests as signals (see SystemdSignals.h, whose BlockServiceSignals main calls first).
#pragma once

#include "platform/ServiceControlManager.h"

#include <filesystem>
#include <mutex>
#include <string>

namespace zz {

class TSystemdServiceManager : public IServiceControlManager {
public:
    // Creates the user unit folder when missing; fails when it cannot be made or written.
    TServiceError Open() override;
    // Writes <Name>.service and enables it for graphical-session.target.
    TServiceError CreateService(const TServiceConfig& Config) override;
    // Removes <Name>.service and its enabling link.
    TServiceError DeleteService(std::string_view Name) override;

    TServiceError StartDispatcher(std::vector<TServiceTableEntry> Table) override;
    TServiceError RegisterControlHandler(std::string_view Name, TControlHandler Handler) override;
    TServiceError SetStatus(const TServiceStatus& Status) override;

private:
    std::filesystem::path UnitFolder;

    // Shared between the dispatcher, the service's threads and the main thread.
    std::mutex Lock;
    std::string NotifySocket; // empty until the dispatcher has connected
    std::string ServiceName;  // the service whose handler may be registered
    TControlHandler Handler;  // called on the dispatcher's thread
    int StoppedEvent = -1;    // an eventfd while the dispatcher waits for "stopped"
};

} // namespace zz
