# SPDX-License-Identifier: GPL-3.0-or-later
"""The fixture of every scenario: a fresh program (and module) on the run's desktop.

One desktop (X server, session bus, accessibility bus) serves one test process,
because the AT-SPI client binds to its buses once per process; each test starts
its own program and its own virtual module and ends them, so nothing a test
does can reach the next one.
"""

import unittest

import config
import ui
from form import Form
from processes import wait_until
from program import Program
from vmodule import VirtualModuleProcess


class ProgramTest(unittest.TestCase):
    """Starts nothing by itself; each test asks for the module and program it needs."""

    def setUp(self):
        self.desktop = config.desktop
        self.input = ui.Input(self.desktop.display)
        self.input.park_pointer()

    def start_module(self, *arguments):
        module = VirtualModuleProcess(self.desktop, config.vmodule, *arguments)
        self.addCleanup(module.stop)
        return module

    def start_program(self, *arguments):
        program = Program(self.desktop, config.program, self.input, arguments)
        self.addCleanup(program.stop)
        self.program = program
        self.form = Form(program.window)
        return program

    # --- what a user does ----------------------------------------------------

    def click(self, accessible):
        self.input.click(accessible)

    def pick(self, combo, entry):
        """Opens the combo box's list with the mouse and clicks the entry."""
        box = ui.extents(combo)
        edits = [c for c in ui.children(combo) if ui.role(c) == "text"]
        if edits:
            # A click into an edit field only places the cursor: open the list
            # by its arrow, right of the field.
            field = ui.extents(edits[0])
            field_right = field.x + field.width
            self.input.click_at((field_right + box.x + box.width) // 2, box.centre()[1])
        else:
            self.click(combo)
        lists = [c for c in ui.children(combo) if ui.role(c) == "list"]
        self.assertEqual(len(lists), 1, "the combo box has one list")

        def entry_on_screen():
            shown = ui.extents(lists[0])
            if shown.width == 0:
                return None
            items = [i for i in ui.children(lists[0]) if ui.name(i) == entry]
            if not items:
                raise AssertionError(f"no entry {entry!r} in the list: "
                                     f"{[ui.name(i) for i in ui.children(lists[0])]}")
            first = ui.extents(items[0])
            inside = (shown.x <= first.x and shown.y <= first.y
                      and first.y + first.height <= shown.y + shown.height)
            # Two equal reads: the list has stopped moving.
            return items[0] if inside and ui.extents(items[0]).as_tuple() == first.as_tuple() \
                else None

        item = wait_until(entry_on_screen, ui.TIMEOUT, f"the entry {entry!r} on screen")
        self.click(item)
        wait_until(lambda: ui.extents(lists[0]).width == 0 or "showing" not in ui.states(
            lists[0]), ui.TIMEOUT, "the list to close")
        self.input.park_pointer()

    def replace_text(self, edit, value, expected=None):
        """Clicks into the box, selects all and types, as a user would; then waits
        until the box reads `expected` (by default what was typed)."""
        self.click(edit)
        wait_until(lambda: "focused" in ui.states(edit), ui.TIMEOUT, "the box to take focus")
        self.input.keys("ctrl+a")
        if value:
            self.input.type(value)
        else:
            self.input.keys("BackSpace")
        self.input.park_pointer()
        expected = value if expected is None else expected
        wait_until(lambda: ui.text(edit) == expected, ui.TIMEOUT,
                   f"the box to read {expected!r} (it reads {ui.text(edit)!r})")

    # --- what a user sees ----------------------------------------------------

    def entries(self, combo):
        """The entries of a combo box's list, in order."""
        lists = [c for c in ui.children(combo) if ui.role(c) == "list"]
        self.assertEqual(len(lists), 1, "the combo box has one list")
        return [ui.name(item) for item in ui.children(lists[0])]

    def connect(self):
        """Picks the module's port and connects: the probe goes out, its reply shows."""
        self.pick(self.form.ComComboBox1, self.module.port)
        self.click(self.form.Button1)
        self.module.wait_commands(["AT"])
        self.wait_memo_lines(["OK"])

    def start_connected(self):
        """A module, the program, and the program connected to the module."""
        self.module = self.start_module()
        self.start_program()
        self.connect()
        self.wait_caption(self.form.Button1, "Disconnect")

    def wait_memo_lines(self, expected, timeout=ui.TIMEOUT):
        """Waits until the answer box holds exactly these lines."""
        wanted = "\n".join(expected)
        return wait_until(lambda: ui.text(self.form.Memo1) == wanted or None, timeout,
                          f"the answer box to read {wanted!r} "
                          f"(it reads {ui.text(self.form.Memo1)!r})")

    def wait_caption(self, button, caption):
        wait_until(lambda: ui.name(button) == caption, ui.TIMEOUT,
                   f"the button to read {caption!r}")

    def window_rect(self):
        return ui.extents(self.program.window)
