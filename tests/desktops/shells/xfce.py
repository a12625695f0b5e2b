"""Xfce 4.18 on Xvfb: xfwm4, xfce4-panel (its notification area hosts StatusNotifierItems) and
xfce4-notifyd for notifications, on a session bus that activates nothing, so that every
process of the session is one this module started."""

import pathlib
import sysconfig

import dbus

import sni
from desktoplib import (
    DesktopShell,
    Failure,
    Processes,
    start_quiet_session_bus,
    start_xvfb,
    wait_until,
    x_windows,
    x_work_area,
)

SIZE = (1280, 800)
LIBEXEC = pathlib.Path("/usr/lib") / sysconfig.get_config_var("MULTIARCH") / "xfce4"
BUTTONS = {"left": "1", "middle": "2", "right": "3"}


class Shell(DesktopShell):
    def __init__(self, work: pathlib.Path, env: dict, variant: str):
        if variant != "x11":
            raise ValueError(f"no Xfce variant {variant}")
        self.work = work
        self.env = dict(env)
        self.env.pop("WAYLAND_DISPLAY", None)
        self.processes = Processes(work / "logs")
        self.bus = None

    def start(self):
        env = self.env
        # xfconfd and the notification daemon are started here, no other in their place.
        env["DBUS_SESSION_BUS_ADDRESS"] = start_quiet_session_bus(self.processes, self.work, env)
        env["DISPLAY"] = start_xvfb(self.processes, env, f"{SIZE[0]}x{SIZE[1]}")
        env["XDG_CURRENT_DESKTOP"] = "XFCE"
        env["XDG_SESSION_TYPE"] = "x11"
        # GTK would reach for the accessibility bus, GVfs and dconf, which nothing here starts.
        env["NO_AT_BRIDGE"] = "1"
        env["GTK_A11Y"] = "none"
        env["GIO_USE_VFS"] = "local"
        env["GSETTINGS_BACKEND"] = "memory"
        self.bus = dbus.bus.BusConnection(env["DBUS_SESSION_BUS_ADDRESS"])
        self.processes.start("xfconfd", [LIBEXEC / "xfconf" / "xfconfd"], env)
        wait_until(lambda: self.bus.name_has_owner("org.xfce.Xfconf"), 20, "xfconfd on the bus")
        self.processes.start("xfwm4", ["xfwm4", "--compositor=off"], env)
        self.processes.start("xfce4-panel", ["xfce4-panel"], env)
        self.processes.start("xfce4-notifyd", [LIBEXEC / "notifyd" / "xfce4-notifyd"], env)
        wait_until(
            lambda: self.bus.name_has_owner("org.freedesktop.Notifications"), 20,
            "xfce4-notifyd on the bus",
        )
        wait_until(lambda: sni.host_registered(self.bus), 30, "the panel's notification area")
        # xfwm4 publishes the work area once it has the top panel's strut.
        wait_until(self._work_area_ready, 30, "the work area less the top panel")

    def _work_area_ready(self):
        try:
            return self.work_area()[1] > 0
        except Failure:
            return False




    def screenshot(self, path):
        self.processes.run(
            ["sh", "-c", f'xwd -root -silent | convert xwd:- "png:{pathlib.Path(path).resolve()}"'],
            self.env,
        )

    def click(self, x, y, button="left", count=1):
        self.processes.run(
            ["xdotool", "mousemove", "--sync", x, y,
             "click", "--repeat", count, "--delay", 80, BUTTONS[button]],
            self.env,
        )

    def key(self, keysym: str):
        self.processes.run(["xdotool", "key", keysym], self.env)

    def work_area(self):
        return x_work_area(self.processes, self.env)

    def open_alerts(self, icon):
        """A left click on the item: the panel sends it Activate."""
        self.click(*icon)

    def open_settings(self, icon):
        """The panel keeps the right button for the item's menu (for an item without one, its
        own), and the item never hears of it: the settings come from the menu's entry."""
        index, count = sni.entry_index(self.bus, "Settings")
        before = {w["id"]: w for w in self._menus()}
        self.click(*icon, button="right")
        menu = wait_until(
            lambda: next((w for w in self._menus() if before.get(w["id"]) != w), None), 10,
            "the item's menu on the right button",
        )
        # The entries share the menu's height evenly.
        row = menu["h"] * (2 * index + 1) // (2 * count)
        self.click(menu["x"] + menu["w"] // 2, menu["y"] + row)

    def _menus(self):
        """The panel's viewable windows of a menu's size; the notification area runs in a
        plugin process of the panel's (wrapper-2.0)."""
        return x_windows(
            self.processes, self.env,
            lambda w: w["name"] in ("wrapper-2.0", "xfce4-panel") and w["w"] > 40 and w["h"] > 20,
        )

    def stop(self):
        self.bus = None
        self.processes.stop_all()
