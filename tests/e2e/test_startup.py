# SPDX-License-Identifier: GPL-3.0-or-later
"""Start-up: the window, its components where they belong, the first values, Info;
the command line is not read."""

import os

import ui
from desktop import SCREEN
from harness import ProgramTest
from screen import colour_counts, pixels, screenshot
from program import TITLE
from processes import wait_until

# (left, top, width, height) inside the parent, at 96 dpi.
PLACES = {
    "GroupBox1": (8, 8, 173, 108),
    "ComComboBox1": (3, 20, 163, 21),
    "Button1": (4, 74, 162, 25),
    "ComComboBox2": (3, 47, 163, 21),
    "GroupBox2": (187, 8, 174, 108),
    "Edit1": (3, 20, 88, 21),
    "Button2": (97, 20, 75, 21),
    "Edit2": (3, 47, 88, 21),
    "Button3": (97, 47, 75, 21),
    "ComboBox1": (3, 74, 88, 21),
    "Button6": (97, 74, 75, 21),
    "GroupBox3": (8, 122, 353, 119),
    "Memo1": (4, 18, 347, 91),
    "Button4": (285, 247, 75, 25),
    "Button5": (8, 251, 75, 25),
}

# Bits of the _MOTIF_WM_HINTS property.
MWM_FUNC_MINIMIZE, MWM_FUNC_MAXIMIZE, MWM_FUNC_CLOSE = 0x08, 0x10, 0x20
MWM_DECOR_MENU, MWM_DECOR_MINIMIZE, MWM_DECOR_MAXIMIZE = 0x10, 0x20, 0x40

BAUD_ENTRIES = ["1200", "2400", "4800", "9600", "19200", "38400", "57600", "115200"]
PICKER_RATES = ["Custom", "110", "300", "600", "1200", "2400", "4800", "9600", "14400", "19200",
                "38400", "56000", "57600", "115200", "128000", "256000"]

# Tab order: within GroupBox1 the Connect button comes between the two pickers.
TAB_ORDER = ["ComComboBox1", "Button1", "ComComboBox2", "Edit1", "Button2", "Edit2", "Button3",
             "ComboBox1", "Button6", "Memo1", "Button4", "Button5"]


class StartUp(ProgramTest):
    def setUp(self):
        super().setUp()
        self.start_program()

    def test_window_has_its_title_fixed_size_and_opens_centred(self):
        window = self.window_rect()
        self.assertEqual(ui.name(self.program.window), TITLE)
        self.assertEqual((window.width, window.height), (368, 280))
        hints = self.program.normal_hints()
        self.assertIn("program specified minimum size: 368 by 280", hints)
        self.assertIn("program specified maximum size: 368 by 280", hints)
        # Motif hints, read by window managers: no maximize, neither as a
        # function nor as a title-bar button; the system menu, minimize and close stay.
        flags, functions, decorations = (
            int(v, 16) for v in self.program.x_property(
                self.program.window_id, "_MOTIF_WM_HINTS").split(", ")[:3])
        self.assertEqual(flags & 0x3, 0x3, "functions and decorations are both given")
        self.assertEqual(functions & (MWM_FUNC_MAXIMIZE | MWM_FUNC_MINIMIZE | MWM_FUNC_CLOSE),
                         MWM_FUNC_MINIMIZE | MWM_FUNC_CLOSE)
        self.assertEqual(decorations & (MWM_DECOR_MAXIMIZE | MWM_DECOR_MINIMIZE | MWM_DECOR_MENU),
                         MWM_DECOR_MINIMIZE | MWM_DECOR_MENU)
        centred = ((SCREEN[0] - 368) // 2, (SCREEN[1] - 280) // 2)
        self.assertLessEqual(abs(window.x - centred[0]), 1, f"window at {window}")
        self.assertLessEqual(abs(window.y - centred[1]), 1, f"window at {window}")

    def test_components_sit_where_the_window_description_places_them(self):
        places = {name: self.form.place(accessible, parent)
                  for name, accessible, parent in self.form.components()}
        self.assertEqual(places, PLACES)

    def test_first_values(self):
        form = self.form
        self.assertEqual(ui.text(form.Edit1), "BTNAME")
        self.assertEqual(ui.text(form.Edit2), "BTPIN")
        self.assertEqual(form.combo_text(form.ComboBox1), "9600")
        self.assertEqual(form.combo_text(form.ComComboBox2), "9600")
        self.assertEqual(ui.text(form.Memo1), "")
        self.assertEqual(ui.name(form.Button1), "Connect")
        self.assertIn("editable", ui.states(form.Memo1))
        self.assertIn("multi-line", ui.states(form.Memo1))
        self.assertEqual(self.entries(form.ComboBox1), BAUD_ENTRIES)
        self.assertEqual(self.entries(form.ComComboBox2), PICKER_RATES)

    def test_tab_moves_through_the_components_in_their_order(self):
        components = {name: accessible for name, accessible, _ in self.form.components()}
        self.input.focus_window(self.program.window_id)
        ui.fresh(components[TAB_ORDER[0]]).get_component_iface().grab_focus()
        visited = []
        for name in TAB_ORDER + TAB_ORDER[:1]:  # the chain closes on itself
            wait_until(lambda: "focused" in ui.states(components[name]), ui.TIMEOUT,
                       f"{name} to have the focus after {visited}")
            visited.append(name)
            self.input.keys("Tab")

    def test_close_ends_the_program_and_a_new_start_forgets_what_was_typed(self):
        self.replace_text(self.form.Edit1, "OTHER")
        self.replace_text(self.form.Edit2, "42")
        self.click(self.form.Button4)
        self.assertEqual(self.program.wait_exit(), 0)
        self.start_program()
        self.assertEqual(ui.text(self.form.Edit1), "BTNAME")
        self.assertEqual(ui.text(self.form.Edit2), "BTPIN")

    def test_info_shows_its_box_and_ok_closes_it(self):
        self.click(self.form.Button5)
        box = self.program.wait_for_dialog()
        self.assertEqual(box.title, "")
        self.assertEqual(box.buttons, ["OK"])
        self.assertTrue(box.has_icon, "the Info box shows an icon")
        blue, red = colour_counts(pixels(box.icon_extents()))
        self.assertGreater(blue, 20, "the information icon is drawn in blue")
        self.assertEqual(red, 0, "no red in the information icon")
        self.assertTrue(any(t.strip() for t in box.texts), "the Info box says something")
        self.input.park_pointer()
        screenshot("info-box", box.extents().united(self.window_rect()))
        box.press("OK")
        box.wait_closed()
        self.program.assert_no_dialog()
        self.assertEqual(ui.text(self.form.Memo1), "")
        self.assertEqual(ui.name(self.form.Button1), "Connect")


class CommandLine(ProgramTest):
    """The program reads no command line, so Qt's own options have no effect."""

    def test_qt_options_on_the_command_line_change_nothing(self):
        self.start_program()
        self.input.park_pointer()
        plain = pixels(self.window_rect())
        places = {name: self.form.place(accessible, parent)
                  for name, accessible, parent in self.form.components()}
        self.click(self.form.Button4)
        self.assertEqual(self.program.wait_exit(), 0)

        sheet = os.path.join(self.desktop.dir, "red.qss")
        with open(sheet, "w") as out:
            out.write("* { background: #ff0000; color: #ff0000; }\n")
        # Taken by Qt, -reverse alone mirrors every picker, box title and text.
        self.start_program("-reverse", "-stylesheet", sheet, "-style", "windows")
        self.input.park_pointer()
        self.assertEqual({name: self.form.place(accessible, parent)
                          for name, accessible, parent in self.form.components()}, places)
        self.assertTrue(pixels(self.window_rect()) == plain,
                        "the window looks other than without the options")
