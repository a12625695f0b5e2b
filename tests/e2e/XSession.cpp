/*
 * Starts a private Xvfb server with a trayer tray host on it, and gives tests probes of that
 * display built on command-line X tools. The constructor reads the display number Xvfb announces
 * through a pipe, then starts the tray. StartTray blocks until xdotool finds a trayer window, so a
 * built session already has a tray. Each helper runs its tool under Environment, which points it
 * at this display.
 */
#include "XSession.h"

#include <poll.h>
#include <regex>
#include <stdexcept>
#include <unistd.h>

namespace zz::e2e {

TXSession::TXSession() {
    int Pipe[2];
    // Xvfb gets the pipe's write end: its number goes on the command line through -displayfd, and
    // the descriptor itself is handed to the child.
    if (::pipe(Pipe) != 0)
        throw std::runtime_error("pipe failed");
    Server = std::make_unique<TChildProcess>(
        std::vector<std::string>{"/usr/bin/Xvfb", "-displayfd", std::to_string(Pipe[1]), "-screen",
                                 "0", "1280x800x24", "-nolisten", "tcp"},
        CurrentEnvironment(), "", "/dev/null", Pipe[1]);
    ::close(Pipe[1]);
    // Xvfb writes its display number once it accepts clients.
    std::string Number;
    pollfd Wait{Pipe[0], POLLIN, 0};
    // Reads one byte per wait of up to 20 seconds. A timeout, a poll error, end of file or the
    // newline ends the loop; when Xvfb writes 1 and a newline, DisplayName becomes ":1".
    while (::poll(&Wait, 1, 20000) > 0) {
        char Byte;
        if (::read(Pipe[0], &Byte, 1) != 1 || Byte == '\n')
            break;
        Number.push_back(Byte);
    }
    ::close(Pipe[0]);
    if (Number.empty())
        throw std::runtime_error("Xvfb did not start");
    DisplayName = ":" + Number;
    StartTray();
}

TXSession::~TXSession() {
    Tray.reset();
    Server.reset();
}

void TXSession::RestartTray() {
    // StartTray alone would build the new tray before the old one is released; stopping first
    // means the two never run at once.
    StopTray();
    StartTray();
}

void TXSession::StopTray() {
    Tray.reset();
}

void TXSession::StartTray() {
    const TEnvironment Env = Environment(CurrentEnvironment());
    Tray = std::make_unique<TChildProcess>(
        std::vector<std::string>{"/usr/bin/trayer", "--edge", "bottom", "--align", "right",
                                 "--widthtype", "request", "--height", "24", "--SetDockType",
                                 "true", "--SetPartialStrut", "true"},
        Env, "/dev/null", "/dev/null");
    int Found = 0;
    // --sync makes xdotool wait for a trayer window. timeout ends it after 20 seconds, inside
    // RunToEnd's own 25-second limit, and Found receives the result, which must be 0.
    RunToEnd(
        {"/usr/bin/timeout", "20", "/usr/bin/xdotool", "search", "--sync", "--class", "trayer"},
        Env, std::chrono::seconds(25), &Found);
    if (Found != 0)
        throw std::runtime_error("trayer did not appear");
}

TEnvironment TXSession::Environment(TEnvironment Base) const {
    // Dropping the Wayland and Qt platform variables keeps a child from choosing a Wayland session
    // over this X server.
    Base["DISPLAY"] = DisplayName;
    Base.erase("WAYLAND_DISPLAY");
    Base.erase("QT_QPA_PLATFORM");
    return Base;
}

namespace {

struct TTopWindow {
    std::string Id;
    std::string Name;
    int Width, Height;
    std::string Place;
};

// The top-level windows that are mapped and viewable, each named as it was when found mapped:
// a window just made may still carry the application's name in the listing and its own title
// by the time it is mapped.
std::vector<TTopWindow> ViewableWindows(const TXSession& Session) {
    const TEnvironment Env = Session.Environment(CurrentEnvironment());
    const std::string Tree =
        RunToEnd({"/usr/bin/xwininfo", "-root", "-children"}, Env, std::chrono::seconds(10));
    // Lines like:   0x400007 "Title": ("zozuzizu" "zozuzizu")  226x113+1054+677  +1054+677
    const std::regex Line("(0x[0-9a-f]+) \"[^\"]*\":.*\\s(\\d+)x(\\d+)(\\+-?\\d+\\+-?\\d+)");
    // The first line of one window's attributes:   xwininfo: Window id: 0x400007 "Title"
    const std::regex Named("Window id: 0x[0-9a-f]+ \"([^\"]*)\"");
    std::vector<TTopWindow> Windows;
    // The pattern needs a quoted name, so children listed without one are skipped; the sample line
    // gives Width 226, Height 113 and Place "+1054+677".
    for (std::sregex_iterator It(Tree.begin(), Tree.end(), Line), End; It != End; ++It) {
        const std::string Attributes =
            RunToEnd({"/usr/bin/xwininfo", "-id", (*It)[1]}, Env, std::chrono::seconds(10));
        std::smatch Name;
        if (Attributes.find("Map State: IsViewable") != std::string::npos &&
            std::regex_search(Attributes, Name, Named))
            Windows.push_back(
                {(*It)[1], Name[1], std::stoi((*It)[2]), std::stoi((*It)[3]), (*It)[4]});
    }
    return Windows;
}

} // namespace

std::string WindowPlace(const TXSession& Session, int Width, int Height, const std::string& Name) {
    // The first match in listing order wins; empty text means no such window is viewable.
    for (const TTopWindow& Window : ViewableWindows(Session))
        if (Window.Width == Width && Window.Height == Height && Window.Name == Name)
            return Window.Place;
    return {};
}

std::string ScreenPixel(const TXSession& Session, int X, int Y) {
    // convert prints the hex colour of one pixel of the xwd screenshot; the single quotes keep the
    // shell off the braces.
    const std::string Command = "/usr/bin/xwd -root -silent | /usr/bin/convert xwd:- -format "
                                "'%[hex:p{" +
                                std::to_string(X) + "," + std::to_string(Y) + "}]' info:";
    return RunToEnd({"/bin/sh", "-c", Command}, Session.Environment(CurrentEnvironment()),
                    std::chrono::seconds(20));
}

void SetWorkArea(const TXSession& Session, int X, int Y, int Width, int Height) {
    // -f declares the property as 32-bit cardinals, so (0, 0, 1280, 776) is set as "0, 0, 1280,
    // 776".
    RunToEnd({"/usr/bin/xprop", "-root", "-f", "_NET_WORKAREA", "32c", "-set", "_NET_WORKAREA",
              std::to_string(X) + ", " + std::to_string(Y) + ", " + std::to_string(Width) + ", " +
                  std::to_string(Height)},
             Session.Environment(CurrentEnvironment()), std::chrono::seconds(10));
}

std::vector<std::string> VisibleWindows(const TXSession& Session, int Width, int Height) {
    std::vector<std::string> Names;
    // Every match is kept in listing order, so two such windows with one title give that title
    // twice.
    for (const TTopWindow& Window : ViewableWindows(Session))
        if (Window.Width == Width && Window.Height == Height)
            Names.push_back(Window.Name);
    return Names;
}

} // namespace zz::e2e
