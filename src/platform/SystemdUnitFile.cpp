#include "platform/SystemdUnitFile.h"

#include "platform/XdgFolders.h"

#include <algorithm>
#include <cstdio>

namespace zz {

namespace {

// systemd refuses an executable whose path holds a quote, a backslash or a control character,
// however the path is written: the unit would never start.
bool RefusedInExecutable(char Char) {
    return Char == '"' || Char == '\'' || Char == '\\' || static_cast<unsigned char>(Char) < ' ' ||
           Char == 0x7F;
}

bool NeedsQuotes(char Char) {
    return Char == ' ' || RefusedInExecutable(Char);
}

} // namespace

std::filesystem::path UserUnitFolder() {
    const std::filesystem::path ConfigHome = UserConfigFolder();
    return ConfigHome.empty() ? ConfigHome : ConfigHome / "systemd" / "user";
}

std::string ExecStartPath(std::string_view Executable) {
    bool Quoted = false;
    for (const char Char : Executable)
        Quoted = Quoted || NeedsQuotes(Char);
    std::string Word = Quoted ? "\"" : "";
    for (const char Char : Executable) {
        if (Char == '%') {
            Word += "%%";
        } else if (Char == '"' || Char == '\\') {
            Word += '\\';
            Word += Char;
        } else if (static_cast<unsigned char>(Char) < ' ' || Char == 0x7F) {
            char Escape[5];
            std::snprintf(Escape, sizeof(Escape), "\\x%02x", static_cast<unsigned char>(Char));
            Word += Escape;
        } else {
            Word += Char;
        }
    }
    if (Quoted)
        Word += '"';
    return Word;
}

// The service belongs to the graphical session: it needs the session's display for its tray
// icon and windows, starts when the session is up and stops with it. It tells the manager
// itself when it is running (Type=notify), and only its own process may do so. It ends with a
// failure when its display goes away under it (the X server or XWayland crashed): it is started
// again a little later, while the end of the session stops it for good.
std::string UnitFileText(std::string_view Description, std::string_view Executable) {
    std::string Text = "[Unit]\nDescription=";
    Text.append(Description);
    Text += "\nPartOf=graphical-session.target\nAfter=graphical-session.target\n"
            "\n[Service]\nType=notify\nNotifyAccess=main\nExecStart=";
    if (std::ranges::any_of(Executable, RefusedInExecutable)) {
        // The shell, whose path systemd takes, starts it in its own place (exec keeps the
        // process the service's main one); an argument may hold what a path may not, and "$$"
        // keeps systemd from expanding variables in it.
        std::string Argument;
        for (const char Char : ExecStartPath(Executable))
            Argument += Char == '$' ? std::string("$$") : std::string(1, Char);
        Text += "/bin/sh -c \"exec \\\"$$0\\\"\" " + Argument;
    } else {
        Text += ExecStartPath(Executable);
    }
    Text += "\nRestart=on-failure\nRestartSec=5\n\n[Install]\nWantedBy=graphical-session.target\n";
    return Text;
}

} // namespace zz
