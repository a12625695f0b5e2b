// The service control manager realised by the systemd user manager. A service is registered
// as an enabled user unit of the graphical session; it runs under the manager when started
// with NOTIFY_SOCKET set, reports its status over the notify protocol and takes control
// requests as signals (see SystemdSignals.h, whose BlockServiceSignals main calls first).
#pragma once

#include "platform/ServiceControlManager.h"

#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

namespace zz {

// Reads NOTIFY_SOCKET and removes it from the environment, as sd_notify's "unset the
// environment" does, so that no child (a bus, a browser, a sound server) can report as the
// service. Called before any other thread starts; empty when the variable is not set.
std::string TakeNotifySocket();

class TSystemdServiceManager : public IServiceControlManager {
public:
    // NotifyAddress: the notify socket the service reports to, from TakeNotifySocket; empty when
    // not started by a service manager.
    explicit TSystemdServiceManager(std::string NotifyAddress);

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
    const std::string NotifyAddress;

    // Shared between the dispatcher, the service's threads and the main thread.
    std::mutex Lock;
    std::string NotifySocket;      // empty until the dispatcher has connected
    std::string ServiceName;       // the service whose handler may be registered
    TControlHandler Handler;       // called on the dispatcher's thread
    std::vector<int> EarlySignals; // requests that came before the handler, in order
    int StoppedEvent = -1;         // an eventfd while the dispatcher waits for "stopped"
};

} // namespace zz
