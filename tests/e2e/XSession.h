// An X server of the test's own (Xvfb on a display number it picks itself) with a tray host
// (trayer) at the bottom right, as a desktop without a window manager has them.
#pragma once

#include "ChildProcess.h"

#include <memory>
#include <string>

namespace zz::e2e {

class TXSession {
public:
    TXSession();
    ~TXSession();

    // ":N", the value of DISPLAY for programs on this server.
    const std::string& Display() const { return DisplayName; }
    // The environment with DISPLAY set to this server.
    TEnvironment Environment(TEnvironment Base) const;
    // Ends the tray host and starts a new one, as a desktop's panel comes back after a crash.
    void RestartTray();
    // Ends the tray host, and starts one, as a panel ends and starts.
    void StopTray();
    void StartTray();
    bool HasTray() const { return Tray != nullptr; }

private:
    std::string DisplayName;
    std::unique_ptr<TChildProcess> Server;
    std::unique_ptr<TChildProcess> Tray;
};

// Names of the visible top-level windows of the given size, as xwininfo lists them.
std::vector<std::string> VisibleWindows(const TXSession& Session, int Width, int Height);

// The place of the visible top-level window of that size and name, as "+X+Y", or empty text.
std::string WindowPlace(const TXSession& Session, int Width, int Height, const std::string& Name);

// The colour of one pixel of the screen as "RRGGBB" (a screenshot through xwd and ImageMagick).
std::string ScreenPixel(const TXSession& Session, int X, int Y);

// Sets the work area that a window manager would publish (_NET_WORKAREA).
void SetWorkArea(const TXSession& Session, int X, int Y, int Width, int Height);

} // namespace zz::e2e
