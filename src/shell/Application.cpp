/*
 * Sets up the Qt application and the environment checks around it. The application catches
 * exceptions at event dispatch and hands them to the logger. Before the application exists, the
 * platform is chosen from the display variables. Later calls ask whether the offscreen platform
 * runs and whether a session bus is named.
 */
#include "shell/Application.h"

#include <QGuiApplication>

#include <cstdlib>
#include <exception>
#include <filesystem>

namespace zz {

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {
    // Closing "Today's Alerts" or the settings dialog only hides it.
    setQuitOnLastWindowClosed(false);
}

bool TApplication::notify(QObject* Receiver, QEvent* Event) {
    try {
        return QApplication::notify(Receiver, Event);
    } catch (const std::exception& Error) {
        if (LogError)
            LogError(Error.what());
    } catch (...) {
        if (LogError)
            LogError("Unknown error");
    }
    // After an exception the event counts as not handled, and the loop continues.
    return false;
}

void ChooseWindowSystem() {
    if (std::getenv("QT_QPA_PLATFORM"))
        return;
    const bool X11 = std::getenv("DISPLAY");
    const bool Wayland = std::getenv("WAYLAND_DISPLAY");
    // With only WAYLAND_DISPLAY set, nothing is set and Qt picks its own platform.
    if (Wayland && X11)
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    else if (!Wayland && !X11)
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
}

bool RunsWithoutDisplay() {
    return QGuiApplication::platformName() == QLatin1String("offscreen");
}

bool SessionBusGiven() {
    const char* Address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    const char* Runtime = std::getenv("XDG_RUNTIME_DIR");
    std::error_code Ignored;
    // The error_code overload keeps a missing or unreadable runtime folder from throwing; it
    // simply counts as no bus.
    return (Address && *Address) ||
           (Runtime && *Runtime &&
            std::filesystem::is_socket(std::filesystem::path(Runtime) / "bus", Ignored));
}

} // namespace zz
