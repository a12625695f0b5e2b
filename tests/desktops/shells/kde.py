"""KDE Plasma 5.27: kwin_wayland on its virtual backend with XWayland, and plasmashell, whose
panel holds the system tray (StatusNotifierItem host) and the notification server.

/usr/bin/kwin_wayland carries a file capability (cap_sys_resource) that this machine's
kernel refuses to grant, so a copy without it runs, named kwin_wayland as its built-in Qt
platform plugin requires. KDE's daemons come up by D-Bus activation, as in a Plasma session:
the bus is started with the session's Wayland environment for them, and whatever they leave
running is found by that bus's address in its environment and ended by id."""

import os
import pathlib
import shutil
import signal

import dbus
from PIL import Image

import sni
from desktoplib import (
    DesktopShell,
    Failure,
    Processes,
    changed_box,
    load,
    start_bus,
    wait_until,
    x_work_area,
    xwayland_command,
)
from wayland_input import FakeInput

SIZE = (1280, 800)
SOCKET = "wayland-kde"
# Linux input codes of the keys the tests press.
KEYS = {"Escape": 1, "Return": 28, "Up": 103, "Down": 108}


class Shell(DesktopShell):
    NOTIFIER_KEYS = DesktopShell.NOTIFIER_KEYS + ("WAYLAND_DISPLAY",)

    def __init__(self, work: pathlib.Path, env: dict, variant: str):
        if variant != "wayland":
            raise ValueError(f"no KDE variant {variant}")
        self.work = work
        self.env = dict(env)
        self.processes = Processes(work / "logs")
        self.bus = None
        self.input = None

    def start(self):
        env = self.env
        folder = self.work / "kde"
        (folder / "bin").mkdir(parents=True)
        kwin = folder / "bin" / "kwin_wayland"
        shutil.copyfile("/usr/bin/kwin_wayland", kwin)
        kwin.chmod(0o755)
        # Animations off, the user's choice of "instant" in System Settings: a tray icon or a
        # window is then shown at once, not caught half faded in by a screenshot.
        config = pathlib.Path(env["XDG_CONFIG_HOME"])
        config.mkdir(parents=True, exist_ok=True)
        (config / "kdeglobals").write_text("[KDE]\nAnimationDurationFactor=0\n")
        env.update(
            {
                "XDG_CURRENT_DESKTOP": "KDE",
                "XDG_SESSION_TYPE": "wayland",
                "WAYLAND_DISPLAY": SOCKET,
                # OpenGL compositing (llvmpipe): KWin's screenshot interface needs it.
                "KWIN_COMPOSE": "O2",
                # Screenshots and fake input for the test, which no desktop file vouches for.
                "KWIN_SCREENSHOT_NO_PERMISSION_CHECKS": "1",
                "KWIN_WAYLAND_NO_PERMISSION_CHECKS": "1",
                "NO_AT_BRIDGE": "1",
            }
        )
        # KDE's own programs, and those the bus activates, on Wayland; the notifier chooses
        # for itself.
        kde_env = dict(env, QT_QPA_PLATFORM="wayland")
        env["DBUS_SESSION_BUS_ADDRESS"] = start_bus(self.processes, "session-bus", kde_env,
                                                    ["--session"])
        kde_env["DBUS_SESSION_BUS_ADDRESS"] = env["DBUS_SESSION_BUS_ADDRESS"]
        self.bus = dbus.bus.BusConnection(env["DBUS_SESSION_BUS_ADDRESS"])
        compositor = self.processes.start(
            "kwin",
            [kwin, "--virtual", "--xwayland", "--width", SIZE[0], "--height", SIZE[1],
             "--socket", SOCKET],
            env,
        )
        command = wait_until(lambda: xwayland_command(compositor.pid), 60, "XWayland started by KWin")
        env["DISPLAY"] = next(a for a in command if a.startswith(":"))
        wait_until(lambda: self.bus.name_has_owner("org.kde.KWin"), 30, "KWin on the bus")
        # The tray's watcher is a module of kded's, loaded at a Plasma session's start.
        self.processes.start("kded5", ["kded5"], kde_env)
        wait_until(lambda: self.bus.name_has_owner("org.kde.kded5"), 30, "kded5 on the bus")
        self.bus.get_object("org.kde.kded5", "/kded").loadModule(
            "statusnotifierwatcher", dbus_interface="org.kde.kded5"
        )
        self.processes.start("plasmashell", ["plasmashell"], kde_env)
        wait_until(lambda: sni.host_registered(self.bus), 60, "plasmashell's system tray")
        # The notifications come to plasmashell, and to no other daemon the bus could start.
        wait_until(
            lambda: self.bus.name_has_owner("org.freedesktop.Notifications"), 30,
            "plasmashell's notification server",
        )
        wait_until(lambda: self._work_area_ready(), 30, "the work area less the panel")
        self.panel_shots = 0
        wait_until(self._panel_drawn, 60, "the panel drawn and still", interval=0.5)
        self.input = FakeInput(pathlib.Path(env["XDG_RUNTIME_DIR"]) / SOCKET)

    def _work_area_ready(self):
        try:
            return self.work_area()[3] < SIZE[1]
        except Failure:
            return False

    def _panel_drawn(self):
        """Whether the panel below the work area has content and is as it was at the last
        call: plasmashell fills it in over a few seconds."""
        x, y, w, h = self.work_area()
        panel = (0, y + h, SIZE[0], SIZE[1] - y - h)
        shot = self.work / f"panel-{self.panel_shots}.png"
        self.screenshot(shot)
        self.panel_shots += 1
        previous = self.work / f"panel-{self.panel_shots - 2}.png"
        drawn = len(set(load(shot).crop((0, panel[1], SIZE[0], SIZE[1])).getdata())) > 2
        return drawn and previous.exists() and changed_box(previous, shot, panel) is None




    def screenshot(self, path):
        """KWin's screenshot interface writes the raw image into a pipe."""
        screenshots = self.bus.get_object("org.kde.KWin", "/org/kde/KWin/ScreenShot2")
        read, write = os.pipe()
        try:
            answer = screenshots.CaptureScreen(
                "Virtual-0", {}, dbus.types.UnixFd(write),
                dbus_interface="org.kde.KWin.ScreenShot2",
            )
        finally:
            os.close(write)
        with os.fdopen(read, "rb") as pipe:
            data = pipe.read()
        width, height, stride = (int(answer[k]) for k in ("width", "height", "stride"))
        # QImage's ARGB32 (premultiplied), which lies in memory as B, G, R, A.
        image = Image.frombuffer("RGBA", (width, height), data, "raw", "BGRA", stride, 1)
        image.convert("RGB").save(pathlib.Path(path).resolve(), "PNG")

    def click(self, x, y, button="left", count=1):
        self.input.click(x, y, button, count)

    def key(self, keysym: str):
        self.input.key(KEYS[keysym])

    def work_area(self):
        return x_work_area(self.processes, self.env)

    def stop(self):
        if self.input:
            self.input.close()
            self.input = None
        address = self.env.get("DBUS_SESSION_BUS_ADDRESS")
        self.bus = None
        self.processes.stop_all()
        if address:
            _end_left_over(address)


def _end_left_over(address):
    """Ends the processes that still hold the session bus's address in their environment: KDE's
    helpers that left the session they were started in (kioslave5 makes a session of its
    own)."""
    marker = f"DBUS_SESSION_BUS_ADDRESS={address}".encode()
    for entry in pathlib.Path("/proc").iterdir():
        if not entry.name.isdigit() or int(entry.name) == os.getpid():
            continue
        try:
            environment = (entry / "environ").read_bytes().split(b"\0")
        except OSError:
            continue
        if marker in environment:
            try:
                os.kill(int(entry.name), signal.SIGKILL)
            except ProcessLookupError:
                pass
