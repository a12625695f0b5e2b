"""sway 1.7 on its headless backend with XWayland, waybar's tray (StatusNotifierItem host) and
mako for notifications. sway refuses to run as root: a test run by root runs sway alone as
the unprivileged user nobody (so no user is added to the machine) and lets root into sway's
XWayland; the other clients (waybar, mako, grim, the notifier) stay root, which sway's
runtime folder (nobody's, mode 0700) does not keep out. sway's headless backend has no input
devices: a virtual pointer of the test's own clicks, and wtype types."""

import json
import os
import pathlib

import dbus

import sni
from desktoplib import (
    DesktopShell,
    Failure,
    Processes,
    changed_box,
    start_quiet_session_bus,
    wait_until,
    x_windows,
)
from wayland_input import VirtualPointer

SIZE = (1280, 800)
BAR_HEIGHT = 30
# How far from the icon, leftwards and downwards, a menu of the icon's reaches.
MENU_REACH = 400
UNPRIVILEGED = 65534

# Where the pointer rests between clicks: sway draws the cursor into the screen, and a cursor
# left on a clicked item would also keep it hovered.
PARKED = (0, SIZE[1] - 1)

CONFIG = """output HEADLESS-1 resolution {w}x{h} position 0 0
xwayland enable
exec sh -c '{grant}echo "$WAYLAND_DISPLAY $DISPLAY" > {started}.tmp && mv {started}.tmp {started}'
"""

WAYBAR = """{{"layer": "top", "position": "top", "height": {height}, "modules-right": ["tray"],
 "tray": {{"icon-size": 22, "spacing": 8}}}}
"""

class Shell(DesktopShell):
    NOTIFIER_KEYS = DesktopShell.NOTIFIER_KEYS + ("WAYLAND_DISPLAY",)

    def __init__(self, work: pathlib.Path, env: dict, variant: str):
        if variant != "wayland":
            raise ValueError(f"no sway variant {variant}")
        self.work = work
        self.env = dict(env)
        self.processes = Processes(work / "logs")
        self.bus = None
        self.pointer = None
        self.x_root = None

    def start(self):
        env = self.env
        folder = self.work / "sway"
        runtime = folder / "runtime"
        runtime.mkdir(parents=True)
        (folder / "home").mkdir()
        started = folder / "started"
        # sway's XWayland admits only sway's user; the exec line lets the test's own in.
        grant = ""
        if os.geteuid() == 0:
            for path in (folder, runtime, folder / "home"):
                os.chown(path, UNPRIVILEGED, UNPRIVILEGED)
            grant = "xhost +si:localuser:root > /dev/null && "
        os.chmod(runtime, 0o700)
        config = folder / "sway.conf"
        config.write_text(CONFIG.format(w=SIZE[0], h=SIZE[1], grant=grant, started=started))
        env["DBUS_SESSION_BUS_ADDRESS"] = start_quiet_session_bus(self.processes, self.work, env)
        env["XDG_CURRENT_DESKTOP"] = "sway"
        env["XDG_SESSION_TYPE"] = "wayland"
        env["NO_AT_BRIDGE"] = "1"
        env["GTK_A11Y"] = "none"
        env["GIO_USE_VFS"] = "local"
        env["GSETTINGS_BACKEND"] = "memory"
        sway_env = dict(env)
        sway_env.update(
            {
                "HOME": str(folder / "home"),
                "XDG_RUNTIME_DIR": str(runtime),
                "WLR_BACKENDS": "headless",
                "WLR_LIBINPUT_NO_DEVICES": "1",
                "WLR_RENDERER": "pixman",
            }
        )
        command = ["sway", "-c", config]
        if os.geteuid() == 0:
            command = ["setpriv", f"--reuid={UNPRIVILEGED}", f"--regid={UNPRIVILEGED}",
                       "--clear-groups", *command]
        self.processes.start("sway", command, sway_env)
        wait_until(started.exists, 30, "sway and its XWayland")
        wayland, display = started.read_text().split()
        env["WAYLAND_DISPLAY"] = str(runtime / wayland)
        env["DISPLAY"] = display
        env["SWAYSOCK"] = str(wait_until(lambda: next(runtime.glob("sway-ipc.*"), None), 10,
                                         "sway's IPC socket"))
        self.bus = dbus.bus.BusConnection(env["DBUS_SESSION_BUS_ADDRESS"])
        bar = folder / "waybar.json"
        bar.write_text(WAYBAR.format(height=BAR_HEIGHT))
        self.processes.start("waybar", ["waybar", "-c", bar], env)
        self.processes.start("mako", ["mako"], env)
        wait_until(lambda: sni.host_registered(self.bus), 30, "waybar's tray as tray host")
        wait_until(
            lambda: self.bus.name_has_owner("org.freedesktop.Notifications"), 20,
            "mako on the bus",
        )
        wait_until(lambda: self.work_area()[1] > 0, 30, "the work area less waybar")
        root = self.processes.run(["xwininfo", "-root"], env)
        self.x_root = int(root.split("Window id: ")[1].split()[0], 16)
        self.pointer = VirtualPointer(env["WAYLAND_DISPLAY"], SIZE)
        self.pointer.move(*PARKED)




    def screenshot(self, path):
        self.processes.run(["grim", pathlib.Path(path).resolve()], self.env)

    def click(self, x, y, button="left", count=1):
        # Over an X window, the click waits until XWayland has the window under the pointer:
        # a window XWayland has mapped may not be shown by sway yet (it waits for the window's
        # first frame), and XWayland at times takes the pointer's entry into a window for none
        # (it then finds the root window under the pointer); either way the press would be
        # lost.
        if x_windows(self.processes, self.env, lambda w: _covers(w, x, y)):
            wait_until(lambda: self._x_pointer_in_window(x, y), 10, f"sway's window at {x},{y}")
        self.pointer.click(x, y, button, count)
        self.pointer.move(*PARKED)

    def _x_pointer_in_window(self, x, y):
        """Brings the pointer in again, beside x, y and onto it, and tells whether XWayland's
        pointer followed both moves into a window."""
        self.pointer.move(*PARKED)
        for step in (x - 1, x):
            self.pointer.move(step, y)
            place = self.processes.run(["xdotool", "getmouselocation", "--shell"], self.env)
            if f"X={step}\nY={y}\n" not in place or f"WINDOW={self.x_root}\n" in place:
                return False
        return True

    def key(self, keysym: str):
        self.processes.run(["wtype", "-k", keysym], self.env)

    def work_area(self):
        """The focused workspace's area: the output less what layer-shell surfaces (waybar)
        reserve."""
        workspaces = json.loads(self.processes.run(["swaymsg", "-r", "-t", "get_workspaces"],
                                                   self.env))
        focused = next((w for w in workspaces if w["focused"]), None)
        if not focused:
            raise Failure("sway reports no focused workspace")
        rect = focused["rect"]
        return rect["x"], rect["y"], rect["width"], rect["height"]

    def open_alerts(self, icon):
        """A left click on the item: waybar sends it Activate."""
        self.click(*icon)

    def open_settings(self, icon):
        """waybar keeps the right button for the item's menu (it sends ContextMenu only for an
        item whose menu it cannot make), so the settings come from the menu's entry. The menu
        is a Wayland surface of waybar's that takes no keys and has no window to find: it is
        found as what the right button changed on the screen, hanging from the bar."""
        index, count = sni.entry_index(self.bus, "Settings")
        before = self.work / "menu-before.png"
        after = self.work / "menu-after.png"
        self.screenshot(before)
        self.click(*icon, button="right")
        width, height = SIZE
        left = max(icon[0] - MENU_REACH, 0)
        below_bar = (left, BAR_HEIGHT, width - left, MENU_REACH)

        def hanging():
            self.screenshot(after)
            box = changed_box(before, after, below_bar)
            return box if box and box[1] == BAR_HEIGHT else None

        x, _, w, _ = wait_until(hanging, 10, "the item's menu under the bar")
        # Its whole height, read down the column through its middle, which the icon's own
        # hover change does not reach.
        _, y, _, h = changed_box(before, after, (x + w // 2, 0, 1, height))
        # The entries share the menu's height evenly.
        self.click(x + w // 2, y + h * (2 * index + 1) // (2 * count))

    def stop(self):
        if self.pointer:
            self.pointer.close()
            self.pointer = None
        self.bus = None
        self.processes.stop_all()


def _covers(window, x, y):
    inside_x = window["x"] <= x < window["x"] + window["w"]
    return inside_x and window["y"] <= y < window["y"] + window["h"]
