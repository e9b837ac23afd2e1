# SPDX-License-Identifier: GPL-3.0-or-later
"""What a screen reader hears of the window: each control by a name of its own that
says what it is for, never what it holds; the module's replies coming into the
answer box; a message box's title and text as it comes up."""

import ui
from events import Recorder
from harness import ProgramTest
from program import PROGRAM_TITLE
from test_refusals import NOT_CONNECTED
from test_startup import TAB_ORDER

# What each control is called and what it adds, read from the control itself as it
# takes the focus.
HEARD = {
    "ComComboBox1": ("combo box", "Serial port", ""),
    "Button1": ("push button", "Connect", ""),
    "ComComboBox2": ("combo box", "Port baud rate",
                     "The computer's rate on the port; it must match the module's"),
    "Edit1": ("text", "Bluetooth name", ""),
    "Button2": ("push button", "Set Name", ""),
    "Edit2": ("text", "PIN", "Digits only"),
    "Button3": ("push button", "Set Pin", ""),
    "ComboBox1": ("combo box", "Module baud rate",
                  "The module changes to this rate when Set Baudrate is pressed"),
    "Button6": ("push button", "Set Baudrate", ""),
    "Memo1": ("text", "Module answers", "Every byte the module sends, as it was received"),
    "Button4": ("push button", "Close", ""),
    "Button5": ("push button", "Info", ""),
}
BOXES = ("ComComboBox1", "ComComboBox2", "Edit1", "Edit2", "ComboBox1", "Memo1")
GROUPS = ("GroupBox1", "GroupBox2", "GroupBox3")


class ScreenReader(ProgramTest):
    def setUp(self):
        super().setUp()
        self.events = Recorder("focus:", "object:text-changed:insert", "window:activate")
        self.addCleanup(self.events.stop)
        self.module = self.start_module()
        self.start_program()

    def test_each_control_is_heard_by_a_name_of_its_own(self):
        self.assertEqual(self.heard_on_tab(), HEARD)
        self.assert_names_are_no_content()
        # What the boxes hold changes; what they are called does not.
        form = self.form
        self.pick(form.ComComboBox1, self.module.port)
        self.pick(form.ComComboBox2, "4800")
        self.pick(form.ComboBox1, "2400")
        self.replace_text(form.Edit1, "Kitchen")
        self.replace_text(form.Edit2, "4711")
        self.assertEqual(self.form.combo_text(form.ComComboBox2), "4800",
                         "a combo box's entry is still read, as its text")
        self.assertEqual(self.heard_on_tab(), HEARD)
        self.assert_names_are_no_content()

    def test_each_reply_comes_into_the_answer_box_as_inserted_text(self):
        self.connect()
        self.click(self.form.Button2)
        self.module.wait_commands(["AT", "AT+NAMEBTNAME"])
        # A reply after another starts a line of its own: the paragraph separator
        # comes with it, as one insertion, from the answer box by its name.
        inserted = self.events.wait_for(
            lambda events: [(e.role, e.name, e.data) for e in events
                            if e.type == "object:text-changed:insert"
                            and e.name == "Module answers"][1:], ui.TIMEOUT,
            "the second reply inserted")
        self.assertEqual(inserted, [("text", "Module answers", "\u2029OKsetname")])
        first = [e.data for e in self.events.seen("object:text-changed:insert")
                 if e.name == "Module answers"][0]
        self.assertEqual(first, "OK")

    def test_a_box_comes_up_with_its_title_and_its_text(self):
        # A screen reader reads a window that comes up by its name, then the
        # labels of an alert. A box without a title is named by its text.
        self.click(self.form.Button5)
        info = self.program.wait_for_dialog()
        notice = info.texts
        self.assertEqual(len(notice), 1)
        self.assertEqual(self.activated_alert(), notice[0])
        info.press("OK")
        info.wait_closed()

        self.events.clear()
        self.click(self.form.Button2)  # not connected
        refusal = self.program.wait_for_dialog()
        self.assertEqual(self.activated_alert(), PROGRAM_TITLE)
        self.assertEqual(refusal.texts, [NOT_CONNECTED])
        refusal.press("OK")
        refusal.wait_closed()

    # --- reading -------------------------------------------------------------

    def heard_on_tab(self):
        """(role, name, description) of each control as Tab gives it the focus."""
        self.input.focus_window(self.program.window_id)
        ui.fresh(self.form.Button5).get_component_iface().grab_focus()
        self.events.wait_for(lambda events: [e for e in events if e.type == "focus:"
                                             and e.name == "Info"], ui.TIMEOUT, "Info focused")
        self.events.clear()
        for _ in TAB_ORDER:
            self.input.keys("Tab")
        focused = self.events.wait_for(
            lambda events: (lambda f: f if len(f) == len(TAB_ORDER) else None)(
                [(e.role, e.name, e.description) for e in events if e.type == "focus:"]),
            ui.TIMEOUT, "every control focused once")
        return dict(zip(TAB_ORDER, focused))

    def assert_names_are_no_content(self):
        form = self.form
        titles = {ui.name(getattr(form, group)) for group in GROUPS}
        for box in BOXES:
            accessible = getattr(form, box)
            name = ui.name(accessible)
            content = {form.combo_text(accessible) if ui.role(accessible) == "combo box"
                       else ui.text(accessible)}
            if ui.role(accessible) == "combo box":
                content.update(self.entries(accessible))
            with self.subTest(box=box, name=name):
                self.assertTrue(name)
                self.assertNotIn(name, content, "a name is what the control holds")
                self.assertNotIn(name, titles, "a name is a group's title")
        names = [ui.name(getattr(form, control)) for control in HEARD]
        self.assertEqual(len(set(names)), len(names), f"two controls share a name: {names}")

    def activated_alert(self):
        alerts = self.events.wait_for(
            lambda events: [e.name for e in events
                            if e.type == "window:activate" and e.role == "alert"],
            ui.TIMEOUT, "an alert to come up")
        return alerts[-1]
