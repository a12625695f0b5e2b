"""What the desktop tests share: processes ended by their own ids, waiting on a condition with a
deadline, private buses, and screenshots read as images."""

import os
import pathlib
import signal
import subprocess
import time

from PIL import Image, ImageChops


class Failure(Exception):
    """A step that did not happen, with what was seen instead."""


def wait_until(condition, timeout, what, interval=0.1):
    """Polls condition until it returns something true, which is returned; raises Failure
    naming what did not happen once timeout seconds have passed."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise Failure(f"{what}: not within {timeout} s")
        time.sleep(interval)


def _sessions():
    """Every process's id with the id of its session."""
    for entry in pathlib.Path("/proc").iterdir():
        if not entry.name.isdigit():
            continue
        try:
            stat = (entry / "stat").read_text()
        except OSError:
            continue
        # The command's name may hold spaces and parentheses: the fields follow its last ')'.
        fields = stat[stat.rindex(")") + 2 :].split()
        yield int(entry.name), int(fields[3])


class Processes:
    """The processes a test starts. Each one leads a session of its own, so that what it starts
    in turn (an X server, a bus's activated services) can be found and ended by id with it."""

    def __init__(self, logs: pathlib.Path):
        self.logs = logs
        self.logs.mkdir(parents=True, exist_ok=True)
        self.started = []

    def start(self, name, args, env, **options):
        """Starts args with env, its output into logs/name.log unless options redirect it."""
        if "stdout" not in options:
            log = open(self.logs / f"{name}.log", "ab")
            options["stdout"] = log
            options.setdefault("stderr", subprocess.STDOUT)
        process = subprocess.Popen(
            [str(a) for a in args], env=env, start_new_session=True, **options
        )
        process.name = name
        self.started.append(process)
        return process

    def run(self, args, env, timeout=30, check=True):
        """Runs a short command to its end and returns its output."""
        result = subprocess.run(
            [str(a) for a in args],
            env=env,
            capture_output=True,
            text=True,
            timeout=timeout,
            start_new_session=True,
        )
        if check and result.returncode != 0:
            raise Failure(f"{args[0]} exited with {result.returncode}: {result.stderr.strip()}")
        return result.stdout

    def stop(self, process, timeout=5):
        """Ends process and every process left in its session: SIGTERM, then SIGKILL."""
        if process.poll() is None:
            os.kill(process.pid, signal.SIGTERM)
            try:
                process.wait(timeout)
            except subprocess.TimeoutExpired:
                pass
        for sig in (signal.SIGTERM, signal.SIGKILL):
            left = [pid for pid, session in _sessions() if session == process.pid]
            for pid in left:
                try:
                    os.kill(pid, sig)
                except ProcessLookupError:
                    pass
            if left and sig == signal.SIGTERM:
                deadline = time.monotonic() + timeout
                while time.monotonic() < deadline and any(
                    session == process.pid for _, session in _sessions()
                ):
                    time.sleep(0.1)
        if process.poll() is None:
            process.kill()
        process.wait()
        if process in self.started:
            self.started.remove(process)

    def stop_all(self):
        """Ends everything, the last started first."""
        for process in reversed(list(self.started)):
            self.stop(process)


def _start_and_read(processes, name, args_with, env):
    """Starts args_with(fd), a program that writes a line to the descriptor fd once ready, and
    returns that line; Failure when the program wrote none."""
    read, write = os.pipe()
    processes.start(name, args_with(write), env, pass_fds=(write,))
    os.close(write)
    with os.fdopen(read) as pipe:
        line = pipe.readline().strip()
    if not line:
        raise Failure(f"{name}: wrote nothing once started")
    return line


def start_bus(processes, name, env, config_args):
    """Starts a dbus-daemon with config_args (e.g. ["--session"]) and returns its address."""
    return _start_and_read(
        processes, name,
        lambda fd: ["dbus-daemon", *config_args, "--nofork", f"--print-address={fd}"], env,
    )


# A session bus without service folders: the shell's own daemons are started by the test, and
# none installed on the machine (another notification daemon, say) can be activated instead.
QUIET_SESSION_BUS = """<busconfig><type>session</type><listen>unix:path={path}</listen>
<policy context="default"><allow send_destination="*" eavesdrop="true"/><allow eavesdrop="true"/>
<allow own="*"/></policy><auth>EXTERNAL</auth></busconfig>
"""


def start_quiet_session_bus(processes, work, env):
    """Starts a session bus that activates nothing, in work, and returns its address."""
    config = work / "session.conf"
    config.write_text(QUIET_SESSION_BUS.format(path=work / "session_bus"))
    return start_bus(processes, "session-bus", env, [f"--config-file={config}"])


def start_xvfb(processes, env, size="1280x800"):
    """Starts Xvfb on a display it chooses itself and returns that display (":N")."""
    number = _start_and_read(
        processes, "xvfb",
        lambda fd: ["Xvfb", "-displayfd", str(fd), "-screen", "0", f"{size}x24", "-nolisten", "tcp"],
        env,
    )
    return f":{number}"


def xwayland_command(parent):
    """The command line of the XWayland that process parent started, or None before it runs."""
    for entry in pathlib.Path("/proc").iterdir():
        if not entry.name.isdigit():
            continue
        try:
            status = (entry / "status").read_text()
            args = (entry / "cmdline").read_bytes().split(b"\0")
        except OSError:
            continue
        if f"PPid:\t{parent}\n" in status and args[0].endswith(b"Xwayland"):
            return [a.decode() for a in args if a]
    return None


class DesktopShell:
    """What every shell module's Shell shares: the session's variables the notifier is given,
    those of NOTIFIER_KEYS that the session has."""

    NOTIFIER_KEYS = ("DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR", "XDG_CURRENT_DESKTOP",
                     "XDG_SESSION_TYPE")

    def notifier_env(self):
        return {k: self.env[k] for k in self.NOTIFIER_KEYS if k in self.env}


def x_work_area(processes, env):
    """The work area the window manager published on the X root window: (x, y, w, h)."""
    out = processes.run(["xprop", "-root", "_NET_WORKAREA"], env)
    if "=" not in out:
        raise Failure(f"no _NET_WORKAREA on the root window: {out.strip()}")
    values = [int(v) for v in out.split("=", 1)[1].split(",")[:4]]
    return tuple(values)


def x_windows(processes, env, wanted=lambda window: True):
    """The viewable windows of an X display that wanted(window) accepts, each a dict of id,
    name, class, w, h and the absolute x, y of its inside."""
    out = processes.run(["xwininfo", "-root", "-tree"], env)
    found = []
    for line in out.splitlines():
        line = line.strip()
        if not line.startswith("0x"):
            continue
        fields = line.rsplit(None, 2)
        if len(fields) < 3 or "x" not in fields[1] or not fields[2].startswith("+"):
            continue
        size = fields[1].split("+")[0]
        w, h = (int(v) for v in size.split("x"))
        x, y = (int(v) for v in fields[2][1:].split("+"))
        name = line[line.index('"') + 1 : line.index('":')] if '":' in line else ""
        # The class hint, as ("instance" "class") after the name.
        hint = line[line.index('("') + 2 : line.index('")')].split('" "') if '("' in line else []
        window = {"id": line.split()[0], "name": name, "class": hint[-1] if hint else "",
                  "x": x, "y": y, "w": w, "h": h}
        if wanted(window):
            info = processes.run(["xwininfo", "-id", window["id"]], env, check=False)
            if "Map State: IsViewable" in info:
                found.append(window)
    return found


def load(path):
    return Image.open(path).convert("RGB")


def pixel(path, x, y):
    """The colour at x, y of a screenshot, as "RRGGBB"."""
    return "%02X%02X%02X" % load(path).getpixel((x, y))


def changed_box(before, after, box):
    """The bounding box (x, y, w, h) of what differs between two screenshots inside box
    (x, y, w, h), or None."""
    x, y, w, h = box
    crop = (x, y, x + w, y + h)
    found = ImageChops.difference(load(before).crop(crop), load(after).crop(crop)).getbbox()
    if not found:
        return None
    return (x + found[0], y + found[1], found[2] - found[0], found[3] - found[1])


def changed_spots(before, after, box, gap=3):
    """The separate changes inside a strip box (x, y, w, h) between two screenshots, split where
    gap or more unchanged columns (rows, for a strip taller than wide) lie between them: a
    list of boxes (x, y, w, h)."""
    x, y, w, h = box
    if w <= 0 or h <= 0:
        return []
    crop = (x, y, x + w, y + h)
    diff = ImageChops.difference(load(before).crop(crop), load(after).crop(crop)).convert("L")
    across = w >= h
    length = w if across else h
    spots = []
    start = None
    quiet = 0
    for i in range(length + gap):
        changed = False
        if i < length:
            line = (i, 0, i + 1, h) if across else (0, i, w, i + 1)
            changed = diff.crop(line).getbbox() is not None
        if changed:
            if start is None:
                start = i
            quiet = 0
        elif start is not None:
            quiet += 1
            if quiet >= gap:
                end = i - quiet + 1
                part = (start, 0, end, h) if across else (0, start, w, end)
                inner = diff.crop(part).getbbox()
                spots.append(
                    (x + part[0] + inner[0], y + part[1] + inner[1], inner[2] - inner[0],
                     inner[3] - inner[1])
                )
                start = None
                quiet = 0
    return spots


def moved(before, after, box, strip):
    """Whether what box (x, y, w, h) shows in after was already in before elsewhere along strip
    (x, y, w, h): panel content that a new item pushed aside rather than the new item."""
    x, y, w, h = box
    sx, sy, sw, sh = strip
    shown = load(after).crop((x, y, x + w, y + h))
    earlier = load(before)
    across = sw >= sh
    for shift in range(sx, sx + sw - w + 1) if across else range(sy, sy + sh - h + 1):
        at = (shift, y) if across else (x, shift)
        if at == (x, y):
            continue
        crop = earlier.crop((at[0], at[1], at[0] + w, at[1] + h))
        if ImageChops.difference(shown, crop).getbbox() is None:
            return True
    return False


def outside(screen, area):
    """The strips of screen (w, h) around the rectangle area (x, y, w, h): top, bottom, left,
    right, each (x, y, w, h), the empty ones left out."""
    sw, sh = screen
    x, y, w, h = area
    strips = [(0, 0, sw, y), (0, y + h, sw, sh - y - h), (0, y, x, h), (x + w, y, sw - x - w, h)]
    return [s for s in strips if s[2] > 0 and s[3] > 0]


def text_lines(path, box, gap=3, least=5):
    """The lines of text inside box (x, y, w, h) of a screenshot, top to bottom, each as its
    (top, bottom) screen rows: the runs of at least least rows where some pixel stands out from
    the box's most common colour, split where gap or more plain rows lie between them (thinner
    runs are borders and separators)."""
    x, y, w, h = box
    area = load(path).crop((x, y, x + w, y + h))
    background = max(area.getcolors(w * h))[1]
    plain = Image.new("RGB", area.size, background)
    ink = ImageChops.difference(area, plain).convert("L").point(lambda v: 255 if v > 60 else 0)
    lines = []
    start = None
    quiet = 0
    for row in range(h + gap):
        marked = row < h and ink.crop((0, row, w, row + 1)).getbbox() is not None
        if marked:
            if start is None:
                start = row
            quiet = 0
        elif start is not None:
            quiet += 1
            if quiet >= gap:
                if row - quiet + 1 - start >= least:
                    lines.append((y + start, y + row - quiet))
                start = None
                quiet = 0
    return lines
