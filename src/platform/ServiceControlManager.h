// The service control manager as the service host sees it: registering and removing a
// service, and running one under the manager with status reports and control requests.
// Errors are Windows error codes (see WindowsErrors.h), whatever system stands behind.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zz {

// A failed call's Windows error code, which may be 0 when the system named none; nothing when
// the call succeeded.
using TServiceError = std::optional<std::uint32_t>;

// What the manager is told when a service is registered.
struct TServiceConfig {
    std::string Name;
    std::string DisplayName;
    std::string BinaryPath; // full path of the executable, run with no arguments
};

// One service status report.
struct TServiceStatus {
    std::uint32_t ServiceType = 0;
    std::uint32_t CurrentState = 0; // 1 stopped ... 7 paused
    std::uint32_t ControlsAccepted = 0;
    std::uint32_t Win32ExitCode = 0;
    std::uint32_t ServiceSpecificExitCode = 0;
    std::uint32_t CheckPoint = 0;
    std::uint32_t WaitHint = 0; // milliseconds

    bool operator==(const TServiceStatus&) const = default;
};

// A service's main routine, called with the service's name as the first argument.
using TServiceMain = std::function<void(const std::vector<std::string>& Arguments)>;

struct TServiceTableEntry {
    std::string Name;
    TServiceMain Main;
};

// Receives control request codes (1 stop, 2 pause, 3 continue, 4 interrogate, 5 shutdown).
using TControlHandler = std::function<void(std::uint32_t Control)>;

class IServiceControlManager {
public:
    virtual ~IServiceControlManager() = default;

    // Opens the manager's registry of services for the two calls below.
    virtual TServiceError Open() = 0;
    // 1073 when a service of that name exists.
    virtual TServiceError CreateService(const TServiceConfig& Config) = 0;
    // 1060 when no service of that name exists.
    virtual TServiceError DeleteService(std::string_view Name) = 0;

    // Connects the process to the manager, which runs each service's main routine on a thread
    // of its own and calls the registered control handlers on the calling thread. Blocks until
    // every service has reported itself stopped; fails at once with 1063 when the process was
    // not started by the manager.
    virtual TServiceError StartDispatcher(std::vector<TServiceTableEntry> Table) = 0;
    // Called by a service's main routine before its first status report.
    virtual TServiceError RegisterControlHandler(std::string_view Name,
                                                 TControlHandler Handler) = 0;
    virtual TServiceError SetStatus(const TServiceStatus& Status) = 0;
};

} // namespace zz
