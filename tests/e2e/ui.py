# SPDX-License-Identifier: GPL-3.0-or-later
"""Reading and driving a program's windows as a user and a screen reader do.

The tree, names, texts and places come from AT-SPI; the mouse and keyboard are
X input events sent with xdotool, so every click goes through the program's
real event loop exactly as a person's would.
"""

import os
import subprocess

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

from processes import wait_until  # noqa: E402

TIMEOUT = 20.0  # seconds; an upper bound against hangs, never a speed target


class Rect:
    def __init__(self, x, y, width, height):
        self.x, self.y, self.width, self.height = x, y, width, height

    def as_tuple(self):
        return (self.x, self.y, self.width, self.height)

    def centre(self):
        return (self.x + self.width // 2, self.y + self.height // 2)

    def relative_to(self, other):
        return Rect(self.x - other.x, self.y - other.y, self.width, self.height)

    def united(self, other):
        left, top = min(self.x, other.x), min(self.y, other.y)
        right = max(self.x + self.width, other.x + other.width)
        bottom = max(self.y + self.height, other.y + other.height)
        return Rect(left, top, right - left, bottom - top)

    def __repr__(self):
        return f"Rect{self.as_tuple()}"


def connect_accessibility(desktop):
    """Points this process's AT-SPI client at the private desktop's buses."""
    if Atspi.is_initialized():
        raise RuntimeError("AT-SPI is already bound to another desktop in this process")
    os.environ["DISPLAY"] = desktop.display
    os.environ["DBUS_SESSION_BUS_ADDRESS"] = desktop.session_bus
    os.environ.pop("AT_SPI_BUS_ADDRESS", None)
    Atspi.init()
    Atspi.set_timeout(int(TIMEOUT * 1000), int(TIMEOUT * 1000))


def fresh(accessible):
    # Without an event loop of ours the client's cache would go stale; every
    # read asks the program itself.
    accessible.clear_cache()
    return accessible


def role(accessible):
    return fresh(accessible).get_role_name()


def name(accessible):
    return fresh(accessible).get_name() or ""


def children(accessible):
    fresh(accessible)
    try:
        count = accessible.get_child_count()
    except gi.repository.GLib.Error:
        return []
    result = []
    for index in range(count):
        try:
            child = accessible.get_child_at_index(index)
        except gi.repository.GLib.Error:
            continue
        if child is not None:
            result.append(child)
    return result


def descendants(accessible):
    todo, found = [accessible], []
    while todo:
        for child in children(todo.pop(0)):
            found.append(child)
            todo.append(child)
    return found


def matching(accessibles, role_name, name_text=None):
    """Those with this role (and name)."""
    return [a for a in accessibles
            if role(a) == role_name and (name_text is None or name(a) == name_text)]


def only(matches, role_name, name_text, where):
    """The one match; fails if none or several."""
    if len(matches) != 1:
        raise AssertionError(f"expected one {role_name} named {name_text!r} in {where}, "
                             f"found {len(matches)}: {[name(m) for m in matches]}")
    return matches[0]


def find_all(root, role_name, name_text=None):
    return matching(descendants(root), role_name, name_text)


def find(root, role_name, name_text=None):
    """The one descendant with this role (and name); fails if none or several."""
    return only(find_all(root, role_name, name_text), role_name, name_text, repr(name(root)))


def wait_for(root, role_name, name_text=None, timeout=TIMEOUT):
    return wait_until(lambda: (find_all(root, role_name, name_text) or [None])[0], timeout,
                      f"a {role_name} named {name_text!r}")


def text(accessible):
    """The whole text of an edit box, the answer box or a label."""
    iface = fresh(accessible).get_text_iface()
    if iface is None:
        return name(accessible)
    return iface.get_text(0, iface.get_character_count())


def extents(accessible):
    """Place on the screen. (Qt answers window coordinates with screen ones too,
    so places inside the window are computed from two screen rectangles.)"""
    box = fresh(accessible).get_component_iface().get_extents(Atspi.CoordType.SCREEN)
    return Rect(box.x, box.y, box.width, box.height)


def states(accessible):
    state_set = fresh(accessible).get_state_set()
    return {Atspi.StateType(s).value_nick for s in state_set.get_states()}


def do_action(accessible, action_name):
    iface = fresh(accessible).get_action_iface()
    names = [iface.get_action_name(i) for i in range(iface.get_n_actions())]
    if action_name not in names:
        raise AssertionError(f"{name(accessible)!r} offers no action {action_name!r}: {names}")
    iface.do_action(names.index(action_name))


def set_text(accessible, value):
    iface = fresh(accessible).get_editable_text_iface()
    if not iface.set_text_contents(value):
        raise AssertionError(f"could not set the text of {name(accessible)!r}")


class Input:
    """Mouse and keyboard of the private X display."""

    def __init__(self, display):
        # A UTF-8 locale, or xdotool cannot type letters beyond ASCII.
        self.env = {"PATH": "/usr/bin:/bin", "DISPLAY": display, "LANG": "C.UTF-8"}

    def xdotool(self, *args):
        return subprocess.run(["xdotool", *map(str, args)], env=self.env, check=True,
                              capture_output=True, text=True, timeout=TIMEOUT).stdout

    def move_to(self, x, y):
        # xdotool's own --sync can wait many seconds when the pointer leaves a
        # window that is gone; asking the server where the pointer is can't.
        self.xdotool("mousemove", x, y)
        wait_until(lambda: self.pointer() == (x, y), TIMEOUT, f"the pointer at {(x, y)}")

    def pointer(self):
        fields = dict(f.split(":") for f in self.xdotool("getmouselocation").split())
        return (int(fields["x"]), int(fields["y"]))

    def click_at(self, x, y):
        self.move_to(x, y)
        self.xdotool("click", 1)

    def click(self, accessible):
        self.click_at(*extents(accessible).centre())

    def park_pointer(self):
        """Moves the pointer off every window, so no hover shows in screenshots."""
        self.move_to(1, 1)

    def keys(self, *names):
        self.xdotool("key", "--clearmodifiers", *names)

    def type(self, value):
        self.xdotool("type", "--delay", 20, value)

    def focus_window(self, window_id):
        self.xdotool("windowfocus", "--sync", window_id)
