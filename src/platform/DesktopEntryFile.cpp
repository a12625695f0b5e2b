#include "platform/DesktopEntryFile.h"

#include <initializer_list>

namespace zz {

namespace {

// The characters an Exec argument may hold only inside double quotes.
bool Reserved(char Char) {
    return std::string_view(" \t\n\"'\\><~|&;$*?#()`").find(Char) != std::string_view::npos;
}

// A string value as a desktop entry holds it.
std::string EscapedValue(std::string_view Value) {
    std::string Text;
    for (const char Char : Value) {
        switch (Char) {
        case '\\':
            Text += "\\\\";
            break;
        case '\n':
            Text += "\\n";
            break;
        case '\t':
            Text += "\\t";
            break;
        case '\r':
            Text += "\\r";
            break;
        default:
            Text += Char;
        }
    }
    return Text;
}

std::string DesktopExec(std::initializer_list<std::string_view> Arguments) {
    std::string Line;
    for (const std::string_view Argument : Arguments) {
        if (!Line.empty())
            Line += ' ';
        Line += DesktopExecArgument(Argument);
    }
    return Line;
}

// Starts the unit where a user manager answers, with the session's display handed to it
// first; else runs the notifier ($2) under zozuzizu-svcman ($1), which stays as its parent.
// A failed start under the manager is not retried the other way, lest two notifiers run.
std::string StartScript(std::string_view Unit) {
    std::string Script = "if systemctl --user import-environment DISPLAY WAYLAND_DISPLAY "
                         "XAUTHORITY 2>/dev/null; then exec systemctl --user start ";
    Script.append(Unit);
    Script += "; fi; exec \"$1\" -- \"$2\"";
    return Script;
}

std::string SvcmanOf(const std::filesystem::path& Executable) {
    return (Executable.parent_path() / "zozuzizu-svcman").string();
}

} // namespace

std::string ObjectPathOf(std::string_view BusName) {
    std::string Path = "/";
    for (const char Char : BusName)
        Path += Char == '.' ? '/' : Char == '-' ? '_' : Char;
    return Path;
}

std::string DesktopExecArgument(std::string_view Argument) {
    bool Quoted = Argument.empty();
    for (const char Char : Argument)
        Quoted = Quoted || Reserved(Char);
    std::string Word = Quoted ? "\"" : "";
    for (const char Char : Argument) {
        if (Char == '%')
            Word += '%';
        else if (Char == '"' || Char == '`' || Char == '$' || Char == '\\')
            Word += '\\';
        Word += Char;
    }
    if (Quoted)
        Word += '"';
    return EscapedValue(Word);
}

std::string ShellWord(std::string_view Argument) {
    std::string Word = "'";
    for (const char Char : Argument) {
        if (Char == '\'')
            Word += "'\\''";
        else
            Word += Char;
    }
    return Word + "'";
}

// GNOME's session and systemd's autostart generator skip the entry: there the unit, enabled
// for graphical-session.target, already starts the service.
std::string AutostartEntryText(const TDesktopApplication& Application) {
    const std::string Svcman = SvcmanOf(Application.Executable);
    return "[Desktop Entry]\nType=Application\nName=" + EscapedValue(Application.Name) +
           "\nIcon=" + Application.Id + "\nExec=" +
           DesktopExec({"/bin/sh", "-c", StartScript(Application.Unit), "zozuzizu", Svcman,
                        Application.Executable.native()}) +
           "\nNoDisplay=true\nX-GNOME-HiddenUnderSystemd=true\nX-systemd-skip=true\n";
}

// Launchers that ignore DBusActivatable run Exec, which activates the application the same
// way: the bus starts the service if need be, and the call shows "Today's Alerts".
std::string LauncherEntryText(const TDesktopApplication& Application) {
    return "[Desktop Entry]\nType=Application\nName=" + EscapedValue(Application.Name) +
           "\nIcon=" + Application.Id + "\nExec=" +
           DesktopExec({"gdbus", "call", "--session", "--dest", Application.Id, "--object-path",
                        ObjectPathOf(Application.Id), "--method",
                        "org.freedesktop.Application.Activate", "@a{sv} {}"}) +
           "\nDBusActivatable=true\nCategories=System;Monitor;\n";
}

// A bus under systemd starts the unit itself; any other runs Exec, which must stay until the
// notifier owns the name: systemctl returns only once the service is running, and
// zozuzizu-svcman stays as the notifier's parent. The bus reads the file with the escapes of
// desktop entries before it splits the line as a shell would.
std::string DBusServiceText(const TDesktopApplication& Application) {
    const std::string Exec = "/bin/sh -c " + ShellWord(StartScript(Application.Unit)) +
                             " zozuzizu " + ShellWord(SvcmanOf(Application.Executable)) + ' ' +
                             ShellWord(Application.Executable.native());
    return "[D-BUS Service]\nName=" + Application.Id + "\nExec=" + EscapedValue(Exec) +
           "\nSystemdService=" + Application.Unit + "\n";
}

} // namespace zz
