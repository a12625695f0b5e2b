// The GUI application of the notifier. Qt lets no exception cross its event loop, so errors
// escaping an event handler are caught at the dispatch and handed to a logger, and the loop
// goes on.
#pragma once

#include <QApplication>

#include <functional>
#include <string_view>

namespace zz {

class TApplication : public QApplication {
public:
    TApplication(int& argc, char** argv);

    bool notify(QObject* Receiver, QEvent* Event) override;

    // Receives the message of every error that escapes an event handler.
    std::function<void(std::string_view Message)> LogError;
};

// Picks the window system before the application exists: with no display at all (an install
// run from a terminal) the offscreen platform, so that the run still works; in a Wayland
// session XWayland, since only there can the notifier place its own windows. A platform the
// user chose is kept.
void ChooseWindowSystem();

// True when the notifier runs without a display, so that its message boxes go to stderr.
bool RunsWithoutDisplay();

// Whether the session names its bus: DBUS_SESSION_BUS_ADDRESS, or the bus socket in
// XDG_RUNTIME_DIR. Without either, asking for the session bus would have D-Bus start one on
// X11 just for the notifier (autolaunch), which outlives it and which no desktop uses.
bool SessionBusGiven();

} // namespace zz
