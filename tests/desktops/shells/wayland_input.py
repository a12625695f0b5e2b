"""Input for a Wayland compositor that has no input devices (sway's and KWin's headless
backends): a Wayland client of the test's own that speaks the wire protocol and fakes a
pointer through the compositor's own protocol for it. While it is connected the seat has a
pointer, so clients (panels, XWayland) get pointer events as from a mouse."""

import socket
import struct
import time

BUTTONS = {"left": 0x110, "right": 0x111, "middle": 0x112}
DISPLAY_ID, REGISTRY_ID = 1, 2


def _string(text):
    data = text.encode() + b"\0"
    return struct.pack("=I", len(data)) + data + b"\0" * (-len(data) % 4)


class WaylandClient:
    """A connection to the compositor that knows its globals and binds them."""

    def __init__(self, socket_path):
        self.sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.sock.connect(str(socket_path))
        self.buffer = b""
        self.globals = {}
        # The compositor expects new objects numbered one after the other.
        self.next_id = REGISTRY_ID + 1
        self._send(DISPLAY_ID, 1, struct.pack("=I", REGISTRY_ID))  # wl_display.get_registry
        self._roundtrip()

    def _new_id(self):
        self.next_id += 1
        return self.next_id - 1

    def _send(self, target, opcode, payload=b""):
        self.sock.sendall(struct.pack("=II", target, (8 + len(payload)) << 16 | opcode) + payload)

    def _bind(self, interface, version):
        if interface not in self.globals:
            raise RuntimeError(f"the compositor offers no {interface}")
        new = self._new_id()
        name = self.globals[interface]
        # wl_registry.bind(name, interface, version, id)
        self._send(REGISTRY_ID, 0, struct.pack("=I", name) + _string(interface)
                   + struct.pack("=II", version, new))
        return new

    def _roundtrip(self):
        """Sends wl_display.sync and reads events until its callback is done: the compositor
        has then handled every request sent before."""
        callback = self._new_id()
        self._send(DISPLAY_ID, 0, struct.pack("=I", callback))
        while True:
            sender, opcode, args = self._event()
            if sender == DISPLAY_ID and opcode == 0:  # wl_display.error
                _, code = struct.unpack_from("=II", args)
                message = args[12 : 12 + struct.unpack_from("=I", args, 8)[0] - 1].decode()
                raise RuntimeError(f"Wayland error {code}: {message}")
            if sender == REGISTRY_ID and opcode == 0:  # wl_registry.global
                name, length = struct.unpack_from("=II", args)
                interface = args[8 : 8 + length - 1].decode()
                self.globals.setdefault(interface, name)
            if sender == callback:
                return

    def _event(self):
        while True:
            if len(self.buffer) >= 8:
                sender, header = struct.unpack_from("=II", self.buffer)
                size = header >> 16
                if len(self.buffer) >= size:
                    args = self.buffer[8:size]
                    self.buffer = self.buffer[size:]
                    return sender, header & 0xFFFF, args
            data = self.sock.recv(4096)
            if not data:
                raise RuntimeError("the compositor closed the connection")
            self.buffer += data

    def click(self, x, y, button="left", count=1):
        # XWayland sends a press to the window under the pointer only after a motion inside
        # it: a press that follows the pointer's entry alone is lost. So the pointer comes in
        # as a mouse's does, passing the pixel beside the target.
        self.move(x - 1 if x > 0 else x + 1, y)
        self.move(x, y)
        for i in range(count):
            if i:
                time.sleep(0.08)
            self._button(BUTTONS[button], 1)
            self._button(BUTTONS[button], 0)

    def close(self):
        # The compositor removes the fake devices with their client.
        self.sock.close()


class VirtualPointer(WaylandClient):
    """wlroots' zwlr_virtual_pointer_v1 (sway)."""

    def __init__(self, socket_path, size):
        super().__init__(socket_path)
        self.size = size
        seat = self._bind("wl_seat", 1)
        manager = self._bind("zwlr_virtual_pointer_manager_v1", 1)
        self.pointer = self._new_id()
        # zwlr_virtual_pointer_manager_v1.create_virtual_pointer(seat, id)
        self._send(manager, 0, struct.pack("=II", seat, self.pointer))
        self._roundtrip()

    def _time(self):
        return int(time.monotonic() * 1000) & 0xFFFFFFFF

    def move(self, x, y):
        w, h = self.size
        # motion_absolute(time, x, y, x_extent, y_extent), then frame. The compositor takes
        # x / x_extent of the screen's width, which rounding may put a pixel short: the
        # pointer is aimed at the pixel's middle, on a grid of half pixels.
        self._send(self.pointer, 1, struct.pack("=IIIII", self._time(), 2 * x + 1, 2 * y + 1,
                                                2 * w, 2 * h))
        self._send(self.pointer, 4)
        self._roundtrip()

    def _button(self, button, state):
        # button(time, button, state), then frame
        self._send(self.pointer, 2, struct.pack("=III", self._time(), button, state))
        self._send(self.pointer, 4)
        self._roundtrip()


class FakeInput(WaylandClient):
    """KWin's org_kde_kwin_fake_input: the device comes with the bound global, and KWin
    ignores it until the client has said who it is."""

    def __init__(self, socket_path):
        super().__init__(socket_path)
        self.device = self._bind("org_kde_kwin_fake_input", 4)
        self._send(self.device, 0, _string("desktop test") + _string("drives the desktop"))
        self._roundtrip()

    def move(self, x, y):
        # pointer_motion_absolute(x, y) in fixed point, aimed at the pixel's middle
        self._send(self.device, 9, struct.pack("=ii", x * 256 + 128, y * 256 + 128))
        self._roundtrip()

    def _button(self, button, state):
        self._send(self.device, 2, struct.pack("=II", button, state))
        self._roundtrip()

    def key(self, code):
        """Presses and releases the key of Linux input code code."""
        for state in (1, 0):
            self._send(self.device, 10, struct.pack("=II", code, state))
            self._roundtrip()
