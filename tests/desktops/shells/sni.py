"""The notifier's tray item as a StatusNotifierItem host sees it on the session bus: whether a
host is registered, and the entries of the item's menu (com.canonical.dbusmenu)."""

import dbus

from desktoplib import Failure

WATCHER = "org.kde.StatusNotifierWatcher"
PROPERTIES = "org.freedesktop.DBus.Properties"


def host_registered(bus):
    if not bus.name_has_owner(WATCHER):
        return False
    watcher = bus.get_object(WATCHER, "/StatusNotifierWatcher")
    return bool(watcher.Get(WATCHER, "IsStatusNotifierHostRegistered", dbus_interface=PROPERTIES))


def menu_entries(bus, item_id="zozuzizu"):
    """The labels of the visible entries of item_id's menu, in order and without mnemonics, or
    None when the item has no menu."""
    watcher = bus.get_object(WATCHER, "/StatusNotifierWatcher")
    for registered in watcher.Get(
        WATCHER, "RegisteredStatusNotifierItems", dbus_interface=PROPERTIES
    ):
        # "SERVICE/PATH"; GNOME's AppIndicator watcher writes "SERVICE@/PATH".
        service, _, path = str(registered).partition("/")
        service = service.rstrip("@")
        item = bus.get_object(service, "/" + path)
        if item.Get("org.kde.StatusNotifierItem", "Id", dbus_interface=PROPERTIES) != item_id:
            continue
        menu_path = item.Get("org.kde.StatusNotifierItem", "Menu", dbus_interface=PROPERTIES)
        if menu_path == "/NO_DBUSMENU":
            return None
        menu = bus.get_object(service, menu_path)
        _, (_, _, children) = menu.GetLayout(
            0, 1, ["label", "visible", "type"], dbus_interface="com.canonical.dbusmenu"
        )
        return [
            str(props.get("label", "")).replace("_", "").replace("&", "")
            for _, props, _ in children
            if props.get("visible", True) and props.get("type", "standard") != "separator"
        ]
    raise Failure(f"no tray item {item_id} registered")


def entry_index(bus, label):
    """Where label stands in the item's menu, and how many entries it has."""
    entries = menu_entries(bus)
    if entries is None:
        raise Failure("the tray item has no menu")
    if label not in entries:
        raise Failure(f"no entry {label!r} in the tray item's menu {entries}")
    return entries.index(label), len(entries)
