/*
 * Opens its own X connection and watches the root window's child events. Poll reads the queued
 * events and looks for a ReparentNotify that moves a window owned by the given pid off the root.
 * It keeps that window as Icon and asks, on each call, whether the window is viewable. The first
 * time it is, the moment is saved in Shown, and every later call returns that saved value without
 * touching the display.
 */
#include "TrayWatch.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <stdexcept>

namespace zz {

namespace {

// A window may go between an event and the questions about it.
int IgnoreErrors(::Display*, XErrorEvent*) {
    // Returning 0 ignores the X error. Xlib's default handler would end the program on, for
    // example, a BadWindow for a window that has already gone.
    return 0;
}

} // namespace

TTrayWatch::TTrayWatch(const std::string& DisplayName) {
    Connection = XOpenDisplay(DisplayName.c_str());
    if (Connection == nullptr)
        throw std::runtime_error("cannot open display " + DisplayName);
    XSetErrorHandler(IgnoreErrors);
    Root = DefaultRootWindow(Connection);
    PidAtom = XInternAtom(Connection, "_NET_WM_PID", False);
    XSelectInput(Connection, Root, SubstructureNotifyMask);
    // The sync makes the event selection take effect before the constructor returns.
    XSync(Connection, False);
}

TTrayWatch::~TTrayWatch() {
    XCloseDisplay(Connection);
}

bool TTrayWatch::Owns(unsigned long Window, pid_t Pid) const {
    Atom Type = None;
    int Format = 0;
    unsigned long Items = 0, After = 0;
    unsigned char* Data = nullptr;
    // Asks for one 32-bit CARDINAL. Xlib hands format-32 data back as unsigned long values, hence
    // the cast. A missing property, a wrong type or a window that has gone all give false.
    const bool Read = XGetWindowProperty(Connection, Window, PidAtom, 0, 1, False, XA_CARDINAL,
                                         &Type, &Format, &Items, &After, &Data) == Success;
    const bool Match = Read && Data != nullptr && Format == 32 && Items == 1 &&
                       static_cast<pid_t>(*reinterpret_cast<unsigned long*>(Data)) == Pid;
    if (Data != nullptr)
        XFree(Data);
    return Match;
}

std::optional<TTrayWatch::TClock::time_point> TTrayWatch::Poll(pid_t Pid,
                                                               std::chrono::milliseconds Wait) {
    // Once set, Shown is returned without reading the display.
    if (Shown)
        return Shown;
    // Waits on the connection's socket only when nothing is queued yet. The result of poll is not
    // needed, because the loop below just finds nothing on a timeout.
    if (XPending(Connection) == 0) {
        pollfd Ready{ConnectionNumber(Connection), POLLIN, 0};
        poll(&Ready, 1, static_cast<int>(Wait.count()));
    }
    while (XPending(Connection) > 0) {
        XEvent Event;
        XNextEvent(Connection, &Event);
        // Only the first matching window is taken. A parent other than the root means the window
        // was moved into another window.
        if (Event.type == ReparentNotify && Icon == 0 && Event.xreparent.parent != Root &&
            Owns(Event.xreparent.window, Pid)) {
            Icon = Event.xreparent.window;
            XSelectInput(Connection, Icon, StructureNotifyMask);
        }
    }
    if (Icon == 0)
        return std::nullopt;
    // The icon's map state, asked anew each time: it becomes viewable only once the tray
    // host's socket window holding it is mapped too.
    XWindowAttributes Attributes;
    // XGetWindowAttributes returns nonzero on success, and it fails for a window that has gone.
    if (XGetWindowAttributes(Connection, Icon, &Attributes) != 0 &&
        Attributes.map_state == IsViewable)
        Shown = TClock::now();
    return Shown;
}

} // namespace zz
