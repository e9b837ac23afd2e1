# SPDX-License-Identifier: GPL-3.0-or-later
"""The real quenlo-btconfig binary on the private desktop, seen through AT-SPI.

The program gets no argument and no variable of its own: only the display, the
session bus and Qt's own switch that keeps its accessibility bridge on (one
scenario gives it arguments, to show that it reads none).
"""

import subprocess

from gi.repository import Atspi

import ui
from processes import wait_until

TITLE = "Quenlo Bluetooth Configurator"
PROGRAM_TITLE = "quenlo-btconfig"  # the program file's name, the title of its boxes
DIALOG_ROLES = ("alert", "dialog")


class Dialog:
    """One message box of the program, with what a user sees in it."""

    def __init__(self, program, accessible, window_id):
        self.program = program
        self.accessible = accessible
        self.window_id = window_id

    @property
    def title(self):
        # The X title as the program set it (WM_NAME); the accessible name of a
        # box without a title falls back to its text, so it can't tell.
        return self.program.x_property(self.window_id, "WM_NAME")

    def _shown(self, role_name):
        # A box without an icon keeps its icon label, hidden.
        return [a for a in ui.find_all(self.accessible, role_name) if "showing" in ui.states(a)]

    @property
    def texts(self):
        return [ui.text(label) for label in self._shown("label")]

    @property
    def buttons(self):
        return [ui.name(button) for button in self._shown("push button")]

    @property
    def has_icon(self):
        return bool(self._shown("image"))

    def icon_extents(self):
        return ui.extents(ui.find(self.accessible, "image"))

    def extents(self):
        return ui.extents(self.accessible)

    def press(self, button_name):
        self.program.input.click(ui.find(self.accessible, "push button", button_name))

    def wait_closed(self):
        wait_until(lambda: not self.program.open_boxes()
                   and self.window_id not in self.program.x_windows(""),
                   ui.TIMEOUT, "the box to close")


class Program:
    def __init__(self, desktop, path, input_, arguments=(), start_limit=60, cwd=None):
        self.desktop = desktop
        self.input = input_
        self.process = desktop.processes.start(
            "quenlo-btconfig", [path, *arguments],
            env=desktop.env(QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1"), cwd=cwd)
        # start_limit is for a program that is built before it starts (./run).
        self.application = wait_until(self._find_application, start_limit,
                                      "the program on the accessibility bus")
        self.window = wait_until(self._find_window, 60, f"the window {TITLE!r}")
        self.window_id = wait_until(lambda: self.x_windows(f"^{TITLE}$"), 30,
                                    "the window on the X display")[0]

    def _find_application(self):
        self._check_running()
        for application in ui.children(Atspi.get_desktop(0)):
            try:
                if application.get_process_id() == self.process.pid:
                    return application
            except Exception:  # an application that just left the bus
                continue
        return None

    def _find_window(self):
        self._check_running()
        for window in ui.children(self.application):
            if ui.name(window) == TITLE and "showing" in ui.states(window):
                return window
        return None

    def _check_running(self):
        if self.process.poll() is not None:
            raise AssertionError(f"the program ended with status {self.process.returncode}")

    def x_windows(self, name_pattern):
        """The program's mapped X windows whose title matches the pattern."""
        found = subprocess.run(
            ["xdotool", "search", "--onlyvisible", "--pid", str(self.process.pid), "--name",
             name_pattern], env=self.input.env, capture_output=True, text=True,
            timeout=ui.TIMEOUT).stdout.split()
        return found

    def x_property(self, window_id, prop):
        out = subprocess.run(["xprop", "-id", str(window_id), "-notype", prop],
                             env=self.input.env, capture_output=True, text=True, check=True,
                             timeout=ui.TIMEOUT).stdout.rstrip("\n")
        # "WM_NAME = "text"", or "WM_NAME:  not found."
        if not out.startswith(prop + " ="):
            return None
        value = out[len(prop) + 2:].strip()
        return value[1:-1] if value.startswith('"') else value

    def normal_hints(self):
        return subprocess.run(["xprop", "-id", str(self.window_id), "WM_NORMAL_HINTS"],
                              env=self.input.env, capture_output=True, text=True, check=True,
                              timeout=ui.TIMEOUT).stdout

    # --- boxes -------------------------------------------------------------

    def open_boxes(self):
        return [w for w in ui.children(self.application)
                if ui.role(w) in DIALOG_ROLES and "showing" in ui.states(w)]

    def wait_for_dialog(self, timeout=ui.TIMEOUT):
        accessible = wait_until(lambda: (self.open_boxes() or [None])[0], timeout,
                                "a message box")
        window_ids = wait_until(lambda: [w for w in self.x_windows("") if w != self.window_id
                                         and self._is_dialog_window(w)], timeout,
                                "the message box's X window")
        if len(window_ids) != 1:
            raise AssertionError(f"expected one box window, found {window_ids}")
        dialog = Dialog(self, accessible, window_ids[0])
        # Pressing OK before the box is laid out and mapped would miss it.
        wait_until(lambda: [b for b in dialog._shown("push button") if ui.extents(b).width > 0],
                   timeout, "the box's buttons")
        return dialog

    def _is_dialog_window(self, window_id):
        kind = self.x_property(window_id, "_NET_WM_WINDOW_TYPE") or ""
        return "_NET_WM_WINDOW_TYPE_DIALOG" in kind

    def assert_no_dialog(self):
        open_boxes = self.open_boxes()
        if open_boxes:
            raise AssertionError(f"unexpected box: {[ui.name(b) for b in open_boxes]}")

    # --- ending ------------------------------------------------------------

    def wait_exit(self, timeout=30):
        try:
            return self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            raise AssertionError(f"the program did not end within {timeout} s") from None

    def stop(self):
        self.desktop.processes.stop(self.process)
