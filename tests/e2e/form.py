# SPDX-License-Identifier: GPL-3.0-or-later
"""The components of the main window, found as a screen reader finds them.

Object names don't reach AT-SPI, so each component is found by what a user
sees: its role, its caption, the group it sits in and, for the boxes without a
caption, its order from top to bottom inside that group (their accessible names
are what the end-to-end tests check, not how they find them).
"""

import ui


def _direct(parent, role_name, name_text=None):
    return ui.matching(ui.children(parent), role_name, name_text)


def _one(parent, role_name, name_text=None):
    return ui.only(_direct(parent, role_name, name_text), role_name, name_text,
                   repr(ui.name(parent)))


def _top_to_bottom(parent, role_name, count):
    found = sorted(_direct(parent, role_name), key=lambda a: ui.extents(a).y)
    if len(found) != count:
        raise AssertionError(f"expected {count} {role_name} in {ui.name(parent)!r}, "
                             f"found {len(found)}")
    return found


class Form:
    GROUP1 = "Select Comport with BT Module"
    GROUP2 = "Configuration"
    GROUP3 = "Bluetooth answer"

    # How each component is found: (parent, role, caption or a top-to-bottom index).
    _WHERE = {
        "GroupBox1": (None, "panel", GROUP1),
        "GroupBox2": (None, "panel", GROUP2),
        "GroupBox3": (None, "panel", GROUP3),
        "ComComboBox1": ("GroupBox1", "combo box", (0, 2)),
        "ComComboBox2": ("GroupBox1", "combo box", (1, 2)),
        "Button1": ("GroupBox1", "push button", None),
        "Edit1": ("GroupBox2", "text", (0, 2)),
        "Edit2": ("GroupBox2", "text", (1, 2)),
        "Button2": ("GroupBox2", "push button", "Set Name"),
        "Button3": ("GroupBox2", "push button", "Set Pin"),
        "ComboBox1": ("GroupBox2", "combo box", None),
        "Button6": ("GroupBox2", "push button", "Set Baudrate"),
        "Memo1": ("GroupBox3", "text", None),
        "Button4": (None, "push button", "Close"),
        "Button5": (None, "push button", "Info"),
    }

    def __init__(self, window):
        self.window = window

    def __getattr__(self, component):
        # Looked up on first use, so a missing component fails only the
        # scenarios that need it, naming it.
        if component not in self._WHERE:
            raise AttributeError(component)
        parent_name, role_name, which = self._WHERE[component]
        parent = self.window if parent_name is None else getattr(self, parent_name)
        if isinstance(which, tuple):
            found = _top_to_bottom(parent, role_name, which[1])[which[0]]
        else:
            found = _one(parent, role_name, which)
        self.__dict__[component] = found
        return found

    def components(self):
        """(name, accessible, parent) for every visible component, in declaration order."""
        w = None
        return [
            ("GroupBox1", self.GroupBox1, w), ("ComComboBox1", self.ComComboBox1, self.GroupBox1),
            ("Button1", self.Button1, self.GroupBox1),
            ("ComComboBox2", self.ComComboBox2, self.GroupBox1),
            ("GroupBox2", self.GroupBox2, w), ("Edit1", self.Edit1, self.GroupBox2),
            ("Button2", self.Button2, self.GroupBox2), ("Edit2", self.Edit2, self.GroupBox2),
            ("Button3", self.Button3, self.GroupBox2), ("ComboBox1", self.ComboBox1, self.GroupBox2),
            ("Button6", self.Button6, self.GroupBox2), ("GroupBox3", self.GroupBox3, w),
            ("Memo1", self.Memo1, self.GroupBox3), ("Button4", self.Button4, w),
            ("Button5", self.Button5, w),
        ]

    def place(self, accessible, parent):
        """(left, top, width, height) inside the parent, as the window description gives it."""
        outer = parent if parent is not None else self.window
        return ui.extents(accessible).relative_to(ui.extents(outer)).as_tuple()

    def combo_text(self, combo):
        """What a combo box shows: its edit field if it has one, else its current
        entry, which the box gives as its text (its name says what it is for)."""
        edit = _direct(combo, "text")
        return ui.text(edit[0] if edit else combo)
