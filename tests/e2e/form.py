"""The components of the main window, found as a screen reader finds them.

Object names don't reach AT-SPI, so each component is found by what a user
sees: its role, its caption, the group it sits in and, for the boxes without a
caption, its order from top to bottom inside that group.
"""

import ui


def _direct(parent, role_name, name_text=None):
    return [c for c in ui.children(parent)
            if ui.role(c) == role_name and (name_text is None or ui.name(c) == name_text)]


def _one(parent, role_name, name_text=None):
    found = _direct(parent, role_name, name_text)
    if len(found) != 1:
        raise AssertionError(f"expected one {role_name} {name_text!r} in {ui.name(parent)!r}, "
                             f"found {[ui.name(f) for f in found]}")
    return found[0]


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

    def __init__(self, window):
        self.window = window
        self.GroupBox1 = _one(window, "panel", self.GROUP1)
        self.GroupBox2 = _one(window, "panel", self.GROUP2)
        self.GroupBox3 = _one(window, "panel", self.GROUP3)
        self.ComComboBox1, self.ComComboBox2 = _top_to_bottom(self.GroupBox1, "combo box", 2)
        self.Button1 = _one(self.GroupBox1, "push button")
        self.Edit1, self.Edit2 = _top_to_bottom(self.GroupBox2, "text", 2)
        self.Button2 = _one(self.GroupBox2, "push button", "Set Name")
        self.Button3 = _one(self.GroupBox2, "push button", "Set Pin")
        self.ComboBox1 = _one(self.GroupBox2, "combo box")
        self.Button6 = _one(self.GroupBox2, "push button", "Set Baudrate")
        self.Memo1 = _one(self.GroupBox3, "text")
        self.Button4 = _one(window, "push button", "Close")
        self.Button5 = _one(window, "push button", "Info")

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
        """What a combo box shows: its edit field if it has one, else its current entry."""
        edit = _direct(combo, "text")
        return ui.text(edit[0]) if edit else ui.name(combo)
