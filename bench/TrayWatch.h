// Watches an X display for a program's tray icon: the moment a window of the program (by
// _NET_WM_PID) is taken from the root window into the tray host's window and is viewable there.
// Opened before the program starts, so that no reparenting is missed.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>

using Display = struct _XDisplay;

namespace zz {

class TTrayWatch {
public:
    using TClock = std::chrono::steady_clock;

    // Throws std::runtime_error when the display cannot be opened.
    explicit TTrayWatch(const std::string& DisplayName);
    ~TTrayWatch();
    TTrayWatch(const TTrayWatch&) = delete;
    TTrayWatch& operator=(const TTrayWatch&) = delete;

    // Handles what the display reported, waiting at most Wait for it; returns when Pid's icon
    // became viewable in the tray, once it has.
    std::optional<TClock::time_point> Poll(pid_t Pid, std::chrono::milliseconds Wait);

private:
    bool Owns(unsigned long Window, pid_t Pid) const;

    ::Display* Connection = nullptr;
    unsigned long Root = 0;
    unsigned long PidAtom = 0;
    unsigned long Icon = 0;
    std::optional<TClock::time_point> Shown;
};

} // namespace zz
