// The desktop's own files for the service: the session's autostart entry and the launcher in
// the application list (desktop entries), and the D-Bus service file that lets the session bus
// start the service; with the quoting of the command lines in them.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace zz {

// What the files name: the application's id (the entries' file name, the bus name and the
// icon's name), the name shown, the service's user unit and the notifier's executable, beside
// which the stand-in service manager zozuzizu-svcman lies.
struct TDesktopApplication {
    std::string Id;
    std::string Name;
    std::string Unit;
    std::filesystem::path Executable;
};

// The object path of a bus name: '.' becomes '/', '-' becomes '_', after a leading '/'.
std::string ObjectPathOf(std::string_view BusName);

// One argument of an Exec key, as the entry's file holds it: double-quoted when it holds a
// character the key reserves, '%' doubled, then escaped as every string value is.
std::string DesktopExecArgument(std::string_view Argument);

// One argument of a D-Bus service file's Exec line, which the bus splits as a shell would
// (after undoing the escapes every value has).
std::string ShellWord(std::string_view Argument);

// The autostart entry, for desktops whose session does not start graphical-session.target:
// it starts the unit, or the notifier under zozuzizu-svcman where no user manager answers.
std::string AutostartEntryText(const TDesktopApplication& Application);

// The launcher: activated over D-Bus, and its Exec asks the same of the bus.
std::string LauncherEntryText(const TDesktopApplication& Application);

// The session bus's service file for the application's name.
std::string DBusServiceText(const TDesktopApplication& Application);

} // namespace zz
