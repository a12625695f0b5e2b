#include "platform/SessionBus.h"

#include <cstdlib>
#include <string>
#include <sys/stat.h>

namespace zz {

namespace {

// libdbus and GDBus both refuse an address of an unknown kind, without falling back to a bus
// of their own.
constexpr const char* NoBus = "disabled:";

bool UserBusSocketExists() {
    const char* Runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!Runtime || !*Runtime)
        return false;
    struct stat Status {};
    return ::stat((std::string(Runtime) + "/bus").c_str(), &Status) == 0 &&
           S_ISSOCK(Status.st_mode);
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
