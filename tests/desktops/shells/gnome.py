"""GNOME Shell 43 with the AppIndicator extension: headless on Wayland (with XWayland) or on
Xvfb. The shell wants logind, so it gets a system bus of its own with python3-dbusmock's."""

import pathlib
import time

import dbus

import sni
from desktoplib import (
    DesktopShell,
    Failure,
    Processes,
    changed_box,
    load,
    start_bus,
    start_xvfb,
    text_lines,
    wait_until,
    x_work_area,
    xwayland_command,
)

SIZE = (1280, 800)
APPINDICATOR = "ubuntu-appindicators@ubuntu.com"
BUTTONS = {"left": 0x110, "right": 0x111, "middle": 0x112}
KEYSYMS = {"Escape": 0xFF1B}

# Where the shell shows its notification banners: below the top bar, in the middle.
BANNERS = (SIZE[0] // 2 - 250, 36, 500, 76)
BACKGROUND = "#204a87"

SYSTEM_BUS = """<busconfig><type>system</type><listen>unix:path={path}</listen>
<policy context="default"><allow send_destination="*" eavesdrop="true"/><allow eavesdrop="true"/>
<allow own="*"/></policy><auth>EXTERNAL</auth></busconfig>
"""


class Shell(DesktopShell):
    NOTIFIER_KEYS = DesktopShell.NOTIFIER_KEYS + ("XAUTHORITY", "WAYLAND_DISPLAY")

    def __init__(self, work: pathlib.Path, env: dict, variant: str):
        if variant not in ("wayland", "x11"):
            raise ValueError(f"no GNOME variant {variant}")
        self.work = work
        self.env = dict(env)
        self.variant = variant
        self.processes = Processes(work / "logs")
        self.bus = None
        self.remote = None
        self.stream = None

    def start(self):
        config = self.work / "system.conf"
        config.write_text(SYSTEM_BUS.format(path=self.work / "system_bus"))
        env = self.env
        env["DBUS_SYSTEM_BUS_ADDRESS"] = start_bus(
            self.processes, "system-bus", env, [f"--config-file={config}"]
        )
        self.processes.start(
            "logind", ["/usr/bin/python3", "-m", "dbusmock", "--system", "--template", "logind"],
            env,
        )
        env["DBUS_SESSION_BUS_ADDRESS"] = start_bus(self.processes, "session-bus", env, ["--session"])
        env["XDG_CURRENT_DESKTOP"] = "GNOME"
        env["XDG_SESSION_TYPE"] = self.variant
        # No accessibility bus daemons that would outlive the session.
        env["NO_AT_BRIDGE"] = "1"
        env["GTK_A11Y"] = "none"
        self.bus = dbus.bus.BusConnection(env["DBUS_SESSION_BUS_ADDRESS"])
        wait_until(lambda: self._has_owner("org.freedesktop.login1", system=True), 20,
                   "the mocked logind on the system bus")
        self.processes.run(
            ["gsettings", "set", "org.gnome.shell", "enabled-extensions", f"['{APPINDICATOR}']"], env
        )
        self.processes.run(
            ["gsettings", "set", "org.gnome.shell", "disable-user-extensions", "false"], env
        )
        # The shell warns once that it cannot lock the screen without GDM; that banner would
        # stay until the pointer moves and hold back every notification behind it.
        warned = pathlib.Path(env["XDG_DATA_HOME"]) / "gnome-shell" / "lock-warning-shown"
        warned.parent.mkdir(parents=True, exist_ok=True)
        warned.touch()
        # No screen blanking or lock while the test waits, and a plain background.
        for schema, key, value in (
            ("org.gnome.desktop.session", "idle-delay", "0"),
            ("org.gnome.desktop.background", "picture-options", "none"),
            ("org.gnome.desktop.background", "primary-color", BACKGROUND),
            ("org.gnome.desktop.background", "color-shading-type", "solid"),
        ):
            self.processes.run(["gsettings", "set", schema, key, value], env)

        if self.variant == "wayland":
            self.processes.start("pipewire", ["pipewire"], env)
            shell = self.processes.start(
                "gnome-shell",
                ["gnome-shell", "--wayland", "--headless", "--virtual-monitor",
                 f"{SIZE[0]}x{SIZE[1]}", "--sm-disable"],
                env,
            )
            self._find_xwayland(shell.pid)
            env["WAYLAND_DISPLAY"] = "wayland-0"
        else:
            env["DISPLAY"] = start_xvfb(self.processes, env, f"{SIZE[0]}x{SIZE[1]}")
            self.processes.start(
                "gnome-shell", ["gnome-shell", "--x11", "--replace", "--sm-disable"], env
            )
        wait_until(lambda: self._has_owner("org.gnome.Shell"), 60, "GNOME Shell on the session bus")
        # Its notification service (gjs) owns this name once the shell has started it.
        wait_until(lambda: self._has_owner("org.freedesktop.Notifications"), 30,
                   "the shell's notification service")
        wait_until(self._host_registered, 60, "the AppIndicator extension's tray host")
        if self.variant == "wayland":
            self._start_remote_desktop()
        wait_until(lambda: self._work_area_ready(), 30, "the top bar's work area")
        # The shell starts in the overview.
        self.key("Escape")
        wait_until(self._overview_closed, 20, "leaving the overview")
        self._drain_banners()

    def _banner_shown(self):
        shot = self.work / "banners.png"
        self.screenshot(shot)
        x, y, w, h = BANNERS
        return len(load(shot).crop((x, y, x + w, y + h)).getcolors(w * h)) > 1

    def _drain_banners(self):
        """A session of root's starts with a warning notification queued, and a banner shown
        while the user is idle stays until the user moves, holding back every notification
        behind it. Opening the message list (the clock's menu) marks every notification as
        seen, which takes it out of the banners' queue."""
        clock = (SIZE[0] // 2, 16)
        before = self.work / "clock-before.png"
        self.screenshot(before)
        self.click(*clock)

        def menu_shown():
            shot = self.work / "clock.png"
            self.screenshot(shot)
            box = changed_box(before, shot, (0, 32, SIZE[0], SIZE[1] - 32))
            return box and box[3] > 100

        wait_until(menu_shown, 20, "the clock's menu")
        self.key("Escape")
        self._move(SIZE[0] // 2, SIZE[1] // 2)
        wait_until(lambda: not menu_shown() and not self._banner_shown(), 20,
                   "the clock's menu closed and no banner shown")

    def _has_owner(self, name, system=False):
        bus = dbus.bus.BusConnection(self.env["DBUS_SYSTEM_BUS_ADDRESS"]) if system else self.bus
        return bool(bus.name_has_owner(name))

    def _host_registered(self):
        if not self._has_owner("org.kde.StatusNotifierWatcher"):
            return False
        watcher = self.bus.get_object("org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher")
        return bool(
            watcher.Get(
                "org.kde.StatusNotifierWatcher", "IsStatusNotifierHostRegistered",
                dbus_interface="org.freedesktop.DBus.Properties",
            )
        )

    def _overview_closed(self):
        shell = self.bus.get_object("org.gnome.Shell", "/org/gnome/Shell")
        if shell.Get("org.gnome.Shell", "OverviewActive",
                     dbus_interface="org.freedesktop.DBus.Properties"):
            self.key("Escape")
            return False
        return True

    def _work_area_ready(self):
        try:
            return self.work_area()[1] > 0
        except Failure:
            return False

    def _find_xwayland(self, shell_pid):
        """The XWayland the shell starts: its display and its authority file, from its command."""
        args = wait_until(lambda: xwayland_command(shell_pid), 60, "XWayland started by the shell")
        self.env["DISPLAY"] = next(a for a in args if a.startswith(":"))
        self.env["XAUTHORITY"] = args[args.index("-auth") + 1]

    def _start_remote_desktop(self):
        """A remote desktop session of mutter's, the only way to put input into a headless
        Wayland shell; it needs PipeWire for its screen cast."""
        desktop = dbus.Interface(
            self.bus.get_object("org.gnome.Mutter.RemoteDesktop", "/org/gnome/Mutter/RemoteDesktop"),
            "org.gnome.Mutter.RemoteDesktop",
        )
        path = desktop.CreateSession()
        self.remote = dbus.Interface(
            self.bus.get_object("org.gnome.Mutter.RemoteDesktop", path),
            "org.gnome.Mutter.RemoteDesktop.Session",
        )
        session_id = self.bus.get_object("org.gnome.Mutter.RemoteDesktop", path).Get(
            "org.gnome.Mutter.RemoteDesktop.Session", "SessionId",
            dbus_interface="org.freedesktop.DBus.Properties",
        )
        cast = dbus.Interface(
            self.bus.get_object("org.gnome.Mutter.ScreenCast", "/org/gnome/Mutter/ScreenCast"),
            "org.gnome.Mutter.ScreenCast",
        )
        cast_path = cast.CreateSession({"remote-desktop-session-id": session_id})
        cast_session = dbus.Interface(
            self.bus.get_object("org.gnome.Mutter.ScreenCast", cast_path),
            "org.gnome.Mutter.ScreenCast.Session",
        )
        self.stream = cast_session.RecordMonitor("", {})
        self.remote.Start()



    def x_env(self):
        env = dict(self.env)
        env.pop("WAYLAND_DISPLAY", None)
        return env

    def screenshot(self, path):
        path = pathlib.Path(path).resolve()
        # The shell answers screenshot requests only from a few well-known names.
        if not self.bus.name_has_owner("org.gnome.Screenshot") or str(
            self.bus.get_name_owner("org.gnome.Screenshot")
        ) != self.bus.get_unique_name():
            self.bus.request_name("org.gnome.Screenshot")
        screenshot = dbus.Interface(
            self.bus.get_object("org.gnome.Shell.Screenshot", "/org/gnome/Shell/Screenshot"),
            "org.gnome.Shell.Screenshot",
        )
        done, _ = screenshot.Screenshot(False, False, str(path))
        if not done:
            raise Failure(f"the shell took no screenshot into {path}")

    def click(self, x, y, button="left", count=1):
        if self.variant == "x11":
            number = {"left": "1", "middle": "2", "right": "3"}[button]
            self.processes.run(
                ["xdotool", "mousemove", x, y, "click", "--repeat", count, "--delay", 80, number],
                self.x_env(),
            )
            return
        self._move(x, y)
        # The shell hands the motion to XWayland on its own time and says nothing when done:
        # a button sent at once can reach the window that was under the pointer before.
        time.sleep(0.3)
        for i in range(count):
            if i:
                time.sleep(0.08)
            self.remote.NotifyPointerButton(BUTTONS[button], True)
            self.remote.NotifyPointerButton(BUTTONS[button], False)

    def _move(self, x, y):
        if self.variant == "x11":
            self.processes.run(["xdotool", "mousemove", x, y], self.x_env())
        else:
            self.remote.NotifyPointerMotionAbsolute(self.stream, float(x), float(y))

    def key(self, keysym: str):
        if self.variant == "x11":
            self.processes.run(["xdotool", "key", keysym], self.x_env())
            return
        code = KEYSYMS[keysym]
        self.remote.NotifyKeyboardKeysym(dbus.UInt32(code), True)
        self.remote.NotifyKeyboardKeysym(dbus.UInt32(code), False)

    def open_alerts(self, icon):
        """The AppIndicator extension sends the item's activation on a double click; one click
        opens the item's menu."""
        self.click(*icon, count=2)

    def open_settings(self, icon):
        """The right button opens the item's menu, which the shell draws itself: the entry is
        clicked where its line of text lies in the screenshot."""
        index, count = sni.entry_index(self.bus, "Settings")
        before = self.work / "menu-before.png"
        after = self.work / "menu.png"
        self.screenshot(before)
        self.click(*icon, button="right")
        # The menu hangs from the top bar below the icon, within the screen.
        left = max(0, icon[0] - 150)
        below = (left, 32, min(SIZE[0], icon[0] + 150) - left, SIZE[1] // 2)

        def menu():
            self.screenshot(after)
            box = changed_box(before, after, below)
            return box if box and box[3] > 30 else None

        box = wait_until(menu, 10, "the item's menu under the icon")
        lines = text_lines(after, box)
        if len(lines) != count:
            raise Failure(f"the item's menu at {box} shows {len(lines)} lines, not {count}")
        top, bottom = lines[index]
        self.click(box[0] + box[2] // 2, (top + bottom) // 2)

    def work_area(self):
        return x_work_area(self.processes, self.x_env())

    def stop(self):
        self.bus = None
        self.processes.stop_all()
