// Keeping to the session bus the session gives. For a process that was given none, D-Bus on X11
// starts a bus of its own (autolaunch): one that outlives nothing it owns, that nobody else will
// find, and whose daemon inherits the process's environment.
#pragma once

namespace zz {

// True when a session bus is given: DBUS_SESSION_BUS_ADDRESS, or the user manager's bus socket
// in XDG_RUNTIME_DIR. Otherwise points DBUS_SESSION_BUS_ADDRESS at an address that no D-Bus
// client connects to, so that nothing in the process starts a bus, and returns false. Called
// before any other thread starts.
bool KeepToTheGivenSessionBus();

} // namespace zz
