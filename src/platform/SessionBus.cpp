#include "platform/SessionBus.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace zz {

namespace {

// libdbus and GDBus both refuse an address of an unknown kind, without falling back to a bus
// of their own.
constexpr const char* NoBus = "disabled:";

bool UserBusSocketExists() {
    const char* Runtime = std::getenv("XDG_RUNTIME_DIR");
    std::error_code Ignored;
    return Runtime && *Runtime &&
           std::filesystem::is_socket(std::filesystem::path(Runtime) / "bus", Ignored);
}

} // namespace

bool KeepToTheGivenSessionBus() {
    const char* Address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if ((Address && *Address) || UserBusSocketExists())
        return true;
    ::setenv("DBUS_SESSION_BUS_ADDRESS", NoBus, 1);
    return false;
}

} // namespace zz
