#!/usr/bin/python3
"""Runs the notifier as a service in a real desktop shell, headless, against the sample alert
database, and proves each thing a user sees there from the shell's own screenshots and from
what the notifier did: its tray icon, a popup at the work area's corner in its level's colour,
"Today's Alerts" and the settings from the icon, a manual check's notification, and the detail
pages opened from a popup and from a row.

    desktop_test.py --desktop gnome-wayland|gnome-x11|xfce|sway|kde --build DIR --out DIR
"""

import argparse
import importlib
import os
import pathlib
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import traceback

import dbus

HERE = pathlib.Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))
sys.path.insert(0, str(HERE / "shells"))

import sni  # noqa: E402
from desktoplib import (  # noqa: E402
    Failure,
    Processes,
    changed_box,
    changed_spots,
    load,
    moved,
    outside,
    pixel,
    wait_until,
    x_windows,
)

# Each desktop: its shell module and the variant passed to it.
DESKTOPS = {
    "gnome-wayland": ("gnome", "wayland"),
    "gnome-x11": ("gnome", "x11"),
    "xfce": ("xfce", "x11"),
    "sway": ("sway", "wayland"),
    "kde": ("kde", "wayland"),
}

POPUP_SIZE = (226, 113)
# The gap the popup leaves between itself and the work area's bottom edge.
POPUP_MARGIN = 10
# The text area's background beside the title, in the colour of the alert's level.
POPUP_COLOUR_AT = (215, 90)
LEVEL = 2
LEVEL_COLOUR = "FBFB5B"
TITLE = "Update one"
ALERTS = "Today's Alerts"
SETTINGS = "Settings for Velantis Zozuzizu"
# Zones of "Today's Alerts", in its client coordinates.
CHECK_ZONE = (110, 357)
FIRST_ROW = (100, 63)
# How far a window manager's frame reaches beyond a window: sides and bottom, and the title bar.
FRAME = (12, 40)
# The smallest notification bubble: a line of text in a box.
BUBBLE = (100, 30)
DETAIL = "https://alerts.velantis.example/update_details.asp?id={}"


def settings_text(folder):
    return (
        "[Alerts]\naoWinXP=1\naoWormsFixes=1\n\n"
        f"[Sounds]\nPlaySound=1\nSoundFile={folder}/Sounds/alertreceived.wav\n\n"
        "[Interval]\nIntervalType=0\n\n"
        "[AlertMethod]\nAlertUser=1\nPopupTimeout=120\n\n"
        "[Management]\nFirstRun=1\n"
    )


class Run:
    """One desktop's run: its private folder, the shell, the feed and the notifier."""

    def __init__(self, desktop, build, out):
        self.desktop = desktop
        self.build = build
        self.out = out
        self.work = pathlib.Path(tempfile.mkdtemp(prefix=f"zz-desktop-{desktop}-"))
        os.chmod(self.work, 0o755)
        self.processes = Processes(self.work / "logs")
        self.shell = None
        self.notifier = None
        self.icon = None
        self.update_id = None
        self.results = []

    # The private folder: HOME, runtime and config folders of the test's own.
    def environment(self):
        for name in ("home", "runtime", "config", "data", "cache"):
            (self.work / name).mkdir()
        os.chmod(self.work / "runtime", 0o700)
        return {
            "PATH": "/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin",
            "LANG": "C.UTF-8",
            "HOME": str(self.work / "home"),
            "XDG_RUNTIME_DIR": str(self.work / "runtime"),
            "XDG_CONFIG_HOME": str(self.work / "config"),
            "XDG_DATA_HOME": str(self.work / "data"),
            "XDG_CACHE_HOME": str(self.work / "cache"),
        }

    def start_feed(self, env):
        feed = self.build / "tools" / "feed" / "zozuzizu-feed"
        database = self.work / "alerts.db"
        self.processes.run([feed, "init", "--db", database], env)
        self.update_id = self.processes.run(
            [feed, "add-update", "--db", database, "--title", TITLE, "--alert", LEVEL, "--os", "9"],
            env,
        ).strip()
        server = self.processes.start(
            "feed",
            [feed, "serve", "--db", database, "--listen", "127.0.0.1:0",
             "--log", self.work / "statements.log"],
            env,
            stdout=subprocess.PIPE,
            stderr=open(self.work / "logs" / "feed.log", "ab"),
        )
        line = server.stdout.readline().decode().strip()
        prefix = "listening on 127.0.0.1:"
        if not line.startswith(prefix):
            raise Failure(f"zozuzizu-feed did not start: {line!r}")
        return line[len(prefix):]

    # The notifier's own folder, as an installation has it: the executable and its files.
    def notifier_folder(self):
        folder = self.work / "notifier"
        folder.mkdir()
        built = self.build / "src" / "shell"
        shutil.copy2(built / "zozuzizu", folder / "zozuzizu")
        shutil.copytree(built / "Ruveziv", folder / "Ruveziv")
        shutil.copytree(built / "Sounds", folder / "Sounds")
        (folder / "Temp").mkdir()
        (folder / "config").mkdir()
        (folder / "settings.ini").write_text(settings_text(folder))
        (folder / "asound.conf").write_text(
            'pcm.zz_capture { type file slave.pcm "null" '
            f'file "{folder}/played.wav" format "wav" }}\n'
        )
        (folder / "bin").mkdir()
        recorder = folder / "bin" / "xdg-open"
        recorder.write_text(f"#!/bin/sh\nprintf '%s\\n' \"$@\" >> {folder}/opened.txt\n")
        recorder.chmod(0o755)
        return folder

    def start_notifier(self, folder, port):
        env = dict(self.base_env)
        env.update(self.shell.notifier_env())
        env.update(
            {
                "PATH": f"{folder}/bin:{env['PATH']}",
                "XDG_CONFIG_HOME": str(folder / "config"),
                "TDSPORT": port,
                "CANBERRA_DRIVER": "alsa",
                "CANBERRA_DEVICE": "zz_capture",
                "ALSA_CONFIG_PATH": f"/usr/share/alsa/alsa.conf:{folder}/asound.conf",
                "ZOZUZIZU_SYSLOG_SOCKET": "",
                "QT_LOGGING_RULES": "qt.qpa.tray=true",
            }
        )
        svcman = self.build / "tools" / "svcman" / "zozuzizu-svcman"
        self.reports = self.work / "logs" / "svcman.log"
        self.notifier = self.processes.start(
            "svcman",
            [svcman, "--socket", self.work / "notify", "--", folder / "zozuzizu"],
            env,
            stdout=open(self.reports, "ab"),
            stderr=open(self.work / "logs" / "notifier.log", "ab"),
        )

    def running(self):
        return "STATUS=running" in self.reports.read_text()

    def opened(self):
        record = self.folder / "opened.txt"
        return record.read_text().splitlines() if record.exists() else []

    def x_env(self):
        """The notifier's environment for X clients: its display, without Wayland."""
        env = dict(self.base_env)
        env.update(self.shell.notifier_env())
        env.pop("WAYLAND_DISPLAY", None)
        return env

    @staticmethod
    def is_popup(window):
        # A window manager's frame around the popup has its size too, but not its class.
        return (window["w"], window["h"]) == POPUP_SIZE and window["class"] == "zozuzizu"

    def windows(self, wanted):
        return x_windows(self.processes, self.x_env(), wanted)

    def window(self, name):
        found = self.windows(lambda w: w["name"] == name and w["w"] > 50)
        return found[0] if found else None

    def shot(self, step):
        path = self.out / f"{self.desktop}-{step}.png"
        self.shell.screenshot(path)
        return path

    def scratch(self, name):
        path = self.work / f"{name}.png"
        self.shell.screenshot(path)
        return path

    def record(self, step, passed, detail):
        self.results.append((step, passed))
        print(f"{self.desktop} {step}: {'passed' if passed else 'FAILED'}: {detail}", flush=True)

    # Step 1: the icon in the desktop's own tray, found as the icon-sized change in the panels
    # (outside the work area) between a screenshot before the notifier's start and after.
    def step_tray(self):
        size = load(self.before).size
        strips = outside(size, self.shell.work_area())
        if not strips:
            raise Failure("the desktop reserves no panel outside its work area")

        def icon_spots():
            after = self.scratch("tray-after")
            spots = []
            for strip in strips:
                spots += [
                    s for s in changed_spots(self.before, after, strip)
                    if 8 <= s[2] <= 48 and 8 <= s[3] <= 48
                    and not moved(self.before, after, s, strip)
                ]
            return spots

        spots = wait_until(icon_spots, 30, "an icon-sized change in the panel")
        seen = time.monotonic() - self.started_at
        # A clock that ticked meanwhile changes text, which is wider than high or narrower; the
        # icon is square.
        spots.sort(key=lambda s: abs(s[2] - s[3]))
        x, y, w, h = spots[0]
        self.icon = (x + w // 2, y + h // 2)
        self.shot("tray")
        # What the host was given: the item, with its menu where it has one.
        entries = sni.menu_entries(dbus.bus.BusConnection(self.x_env()["DBUS_SESSION_BUS_ADDRESS"]))
        if entries not in (None, [ALERTS, "Settings"]):
            raise Failure(f"the icon is shown, but its menu holds {entries}")
        return (f"icon at {x},{y} {w}x{h} in the panel {seen:.2f} s after the start, "
                f"menu {entries}")

    # Step 2: the popup rests inside the work area at its bottom right, in its level's colour.
    def step_popup(self):
        ax, ay, aw, ah = self.shell.work_area()
        w, h = POPUP_SIZE
        expected = (ax + aw - w, ay + ah - POPUP_MARGIN - h)
        seen = []

        def at_rest():
            popups = self.windows(self.is_popup)
            seen[:] = [(p["x"], p["y"]) for p in popups]
            return seen == [expected]

        try:
            wait_until(at_rest, 30, "the popup at rest")
        except Failure:
            raise Failure(
                f"popup windows at {seen or 'nowhere'}, expected one at {expected} "
                f"(work area {ax},{ay} {aw}x{ah})"
            )
        # The slide has ended when the window is in place; the compositor draws it a frame later.
        at = (expected[0] + POPUP_COLOUR_AT[0], expected[1] + POPUP_COLOUR_AT[1])
        colour = wait_until(
            lambda: (c := pixel(self.scratch("popup"), *at)) == LEVEL_COLOUR and c, 10,
            f"level {LEVEL}'s colour {LEVEL_COLOUR} at {at} in the screenshot",
        )
        self.shot("popup")
        played = self.folder / "played.wav"
        if not played.exists() or played.stat().st_size <= 44:
            raise Failure("the popup came without its sound")
        return f"at {expected[0]},{expected[1]}, colour {colour} at {at}, sound played"

    # Step 5, first half: a click on the popup opens the alert's page and closes the popup.
    def step_popup_click(self):
        x, y = self.popup_place()
        self.shell.click(x + 113, y + 73)
        page = DETAIL.format(self.update_id)
        wait_until(lambda: self.opened() == [page], 20, f"{page} opened")
        wait_until(
            lambda: not self.windows(self.is_popup), 20,
            "the popup closed after its click",
        )
        self.shot("popup-click")
        return f"opened {page}"

    def popup_place(self):
        popups = self.windows(self.is_popup)
        if not popups:
            raise Failure("no popup to click")
        return popups[0]["x"], popups[0]["y"]

    def shown_on_screen(self, window, before, step):
        """Waits until the window's place changed on the screen (the compositor draws a window
        a frame or more after it is mapped) and keeps that screenshot as the step's."""
        x, y, w, h = window["x"], window["y"], window["w"], window["h"]

        def drawn():
            after = self.shot(step)
            # A window's first frame can be a plain fill before its content, inside a window
            # manager's frame of a few colours: drawn, its letters and pictures bring many.
            return changed_box(before, after, (x, y, w, h)) and len(
                load(after).crop((x, y, x + w, y + h)).getcolors(w * h)
            ) > 16

        wait_until(drawn, 10, f'"{window["name"]}" drawn on the screen where it is mapped')

    # Step 3: the desktop's gesture on the icon opens "Today's Alerts".
    def step_alerts(self):
        if not self.icon:
            raise Failure("needs the icon")
        before = self.scratch("alerts-before")
        if hasattr(self.shell, "open_alerts"):
            self.shell.open_alerts(self.icon)
        else:
            self.shell.click(*self.icon)
        window = wait_until(lambda: self.window(ALERTS), 20, f'"{ALERTS}" shown')
        self.shown_on_screen(window, before, "alerts")
        return f'"{ALERTS}" at {window["x"]},{window["y"]}'

    # Step 4: the manual check's result comes as the desktop's own notification.
    def step_check(self):
        window = self.window(ALERTS)
        if not window:
            raise Failure(f'needs "{ALERTS}"')
        monitor_log = self.work / "notifications.txt"
        monitor = self.processes.start(
            "dbus-monitor",
            ["dbus-monitor", "--session", "interface='org.freedesktop.Notifications'"],
            self.x_env(),
            stdout=open(monitor_log, "ab"),
        )
        # dbus-monitor says nothing when it is listening: its first signal (NameAcquired of
        # its own connection) comes once it is.
        wait_until(lambda: monitor_log.stat().st_size > 0, 10, "dbus-monitor listening")
        ax, ay, aw, ah = self.shell.work_area()
        before = self.scratch("check-before")
        self.shell.click(window["x"] + CHECK_ZONE[0], window["y"] + CHECK_ZONE[1])

        def bubble():
            after = self.scratch("check-after")
            # The notifier's own windows change too, their window manager's frames with them
            # (a title bar that loses the focus): leave them out.
            masked = load(after)
            original = load(before)
            for win in self.windows(lambda w: w["name"] in (ALERTS, SETTINGS)):
                box = (max(win["x"] - FRAME[0], 0), max(win["y"] - FRAME[1], 0),
                       win["x"] + win["w"] + FRAME[0], win["y"] + win["h"] + FRAME[0])
                masked.paste(original.crop(box), box[:2])
            masked.save(self.work / "check-masked.png")
            found = changed_box(before, self.work / "check-masked.png", (ax, ay, aw, ah))
            # A bubble is a box with a text in it, not a line.
            if found and (found[2] < BUBBLE[0] or found[3] < BUBBLE[1]):
                found = None
            if found:
                shutil.copy(after, self.out / f"{self.desktop}-check.png")
            return found

        try:
            box = wait_until(bubble, 20, "a notification bubble in the screenshot")
        finally:
            # Its output reaches the file when it ends.
            self.processes.stop(monitor)
        if "Manual check complete" not in monitor_log.read_text():
            raise Failure("a bubble was shown, but the notifier sent no notification")
        return f"notification sent and shown at {box[0]},{box[1]} {box[2]}x{box[3]}"

    # Step 5, second half: a click on a row of "Today's Alerts" opens its page.
    def step_row_click(self):
        window = self.window(ALERTS)
        if not window:
            raise Failure(f'needs "{ALERTS}"')
        already = len(self.opened())
        self.shell.click(window["x"] + FIRST_ROW[0], window["y"] + FIRST_ROW[1])
        page = DETAIL.format(self.update_id)
        wait_until(lambda: self.opened()[already:] == [page], 20, f"{page} opened from the row")
        self.shot("row-click")
        return f"opened {page}"

    # Step 3, second half: the settings dialog from the icon.
    def step_settings(self):
        if not self.icon:
            raise Failure("needs the icon")
        before = self.scratch("settings-before")
        if hasattr(self.shell, "open_settings"):
            self.shell.open_settings(self.icon)
        else:
            self.shell.click(*self.icon, button="right")
        window = wait_until(lambda: self.window(SETTINGS), 20, f'"{SETTINGS}" shown')
        self.shown_on_screen(window, before, "settings")
        return f'"{SETTINGS}" at {window["x"]},{window["y"]}'

    def run(self):
        module, variant = DESKTOPS[self.desktop]
        self.base_env = self.environment()
        try:
            self.shell = importlib.import_module(module).Shell(self.work, self.base_env, variant)
            started = time.monotonic()
            self.shell.start()
            self.record("shell", True, f"ready in {time.monotonic() - started:.1f} s")
            port = self.start_feed(self.base_env)
            self.folder = self.notifier_folder()
            # A clock in the panel must not tick between the two screenshots the icon is
            # found from.
            wait_until(lambda: time.localtime().tm_sec < 45, 20, "a fresh minute")
            self.before = self.scratch("tray-before")
            self.start_notifier(self.folder, port)
            self.started_at = time.monotonic()
            wait_until(self.running, 30, "the notifier reporting running")
            running = time.monotonic() - self.started_at
            statements = self.work / "statements.log"
            wait_until(lambda: statements.exists() and statements.stat().st_size > 0, 30,
                       "the first query at the feed")
            self.record("start", True, f"running after {running:.2f} s, first query at the feed "
                                       f"after {time.monotonic() - self.started_at:.2f} s")
        except Exception as error:  # noqa: BLE001: anything that stops the start fails the run
            self.record("start", False, describe(error))
            return False
        for step, name in (
            (self.step_tray, "tray"),
            (self.step_popup, "popup"),
            (self.step_popup_click, "popup-click"),
            (self.step_alerts, "alerts"),
            (self.step_check, "check"),
            (self.step_row_click, "row-click"),
            (self.step_settings, "settings"),
        ):
            try:
                self.record(name, True, step())
            except Exception as error:  # noqa: BLE001: one step's fault must not hide the rest
                self.record(name, False, describe(error))
                try:
                    self.shot(name)
                except Exception:  # noqa: BLE001: the failure is already told
                    pass
        return all(passed for _, passed in self.results)

    def stop(self):
        if self.notifier and self.notifier.poll() is None:
            self.processes.stop(self.notifier, timeout=10)
        self.processes.stop_all()
        if self.shell:
            self.shell.stop()


def describe(error):
    if isinstance(error, Failure):
        return str(error)
    return "".join(traceback.format_exception_only(type(error), error)).strip()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--desktop", required=True, choices=sorted(DESKTOPS))
    parser.add_argument("--build", required=True, type=pathlib.Path)
    parser.add_argument("--out", required=True, type=pathlib.Path)
    args = parser.parse_args()
    args.out.mkdir(parents=True, exist_ok=True)
    # Ended from outside (a test runner's time-out), it still ends what it started.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(128 + signal.SIGTERM))
    run = Run(args.desktop, args.build.resolve(), args.out.resolve())
    passed = False
    try:
        passed = run.run()
    finally:
        run.stop()
        if not passed:
            print(f"{args.desktop}: logs kept in {run.work}", flush=True)
        else:
            shutil.rmtree(run.work, ignore_errors=True)
    print(f"{args.desktop}: {'all steps passed' if passed else 'FAILED'}", flush=True)
    return 0 if passed else 1


if __name__ == "__main__":
    sys.exit(main())
