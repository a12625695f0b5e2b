// The service control manager realised by the systemd user manager. A service is registered
// as an enabled user unit of the graphical session; it runs under the manager when started
// with NOTIFY_SOCKET set, reports its status over the notify protocol and takes control
// requests as signals (see SystemdSignals.h, whose BlockServiceSignals main calls first).
// Registering also gives the desktop what starts the service where the session starts no
// graphical-session.target, and a launcher (see DesktopEntryFile.h).
#pragma once

#include "platform/ServiceControlManager.h"

#include <filesystem>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace zz {

// Reads NOTIFY_SOCKET and removes it from the environment, as sd_notify's "unset the
// environment" does, so that no child (a bus, a browser, a sound server) can report as the
// service. Called before any other thread starts; empty when the variable is not set.
std::string TakeNotifySocket();

// The application as the desktop knows it: its id and its icon as PNG files of square sizes.
struct TDesktopIdentity {
    std::string Id;
    std::vector<std::pair<int, std::string>> Icons; // size in pixels, PNG bytes
};

class TSystemdServiceManager : public IServiceControlManager {
public:
    // NotifyAddress: the notify socket the service reports to, from TakeNotifySocket; empty when
    // not started by a service manager.
    TSystemdServiceManager(TDesktopIdentity Desktop, std::string NotifyAddress);

    // Creates the user unit folder when missing; fails when it cannot be made or written, or
    // when no data folder can be found.
    TServiceError Open() override;
    // Writes <Name>.service and enables it for graphical-session.target; writes the autostart
    // entry, the D-Bus service file, the launcher and its icons.
    TServiceError CreateService(const TServiceConfig& Config) override;
    // Removes <Name>.service, its enabling link and every file CreateService wrote beside it.
    TServiceError DeleteService(std::string_view Name) override;

    TServiceError StartDispatcher(std::vector<TServiceTableEntry> Table) override;
    TServiceError RegisterControlHandler(std::string_view Name, TControlHandler Handler) override;
    TServiceError SetStatus(const TServiceStatus& Status) override;

private:
    struct TFile {
        std::filesystem::path Path;
        std::string Text;
    };
    // The desktop's files beside the unit, with their texts.
    std::vector<TFile> DesktopFiles(const TServiceConfig& Config) const;

    TDesktopIdentity Desktop;
    std::filesystem::path UnitFolder;
    std::filesystem::path ConfigFolder;
    std::filesystem::path DataFolder;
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
