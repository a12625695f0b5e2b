#include "XSession.h"

#include <poll.h>
#include <regex>
#include <stdexcept>
#include <unistd.h>

namespace zz::e2e {

TXSession::TXSession() {
    int Pipe[2];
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
    Tray.reset();
    StartTray();
}

void TXSession::StartTray() {
    const TEnvironment Env = Environment(CurrentEnvironment());
    Tray = std::make_unique<TChildProcess>(
        std::vector<std::string>{"/usr/bin/trayer", "--edge", "bottom", "--align", "right",
                                 "--widthtype", "request", "--height", "24", "--SetDockType",
                                 "true", "--SetPartialStrut", "true"},
        Env, "/dev/null", "/dev/null");
    int Found = 0;
    RunToEnd(
        {"/usr/bin/timeout", "20", "/usr/bin/xdotool", "search", "--sync", "--class", "trayer"},
        Env, std::chrono::seconds(25), &Found);
    if (Found != 0)
        throw std::runtime_error("trayer did not appear");
}

TEnvironment TXSession::Environment(TEnvironment Base) const {
    Base["DISPLAY"] = DisplayName;
    Base.erase("WAYLAND_DISPLAY");
    Base.erase("QT_QPA_PLATFORM");
    return Base;
}

std::vector<std::string> VisibleWindows(const TXSession& Session, int Width, int Height) {
    const std::string Tree =
        RunToEnd({"/usr/bin/xwininfo", "-root", "-children"},
                 Session.Environment(CurrentEnvironment()), std::chrono::seconds(10));
    // Lines like:   0x400007 "Title": ("zozuzizu" "zozuzizu")  226x113+1054+677  +1054+677
    const std::regex Line("0x[0-9a-f]+ \"([^\"]*)\":.*\\s(\\d+)x(\\d+)\\+-?\\d+\\+-?\\d+");
    std::vector<std::string> Names;
    for (std::sregex_iterator It(Tree.begin(), Tree.end(), Line), End; It != End; ++It) {
        if (std::stoi((*It)[2]) != Width || std::stoi((*It)[3]) != Height)
            continue;
        const std::string Id = It->str().substr(0, It->str().find(' '));
        const std::string Attributes =
            RunToEnd({"/usr/bin/xwininfo", "-id", Id}, Session.Environment(CurrentEnvironment()),
                     std::chrono::seconds(10));
        if (Attributes.find("Map State: IsViewable") != std::string::npos)
            Names.push_back((*It)[1]);
    }
    return Names;
}

} // namespace zz::e2e
