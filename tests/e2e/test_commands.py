# SPDX-License-Identifier: GPL-3.0-or-later
"""The configuration commands reach the module byte for byte; its replies show."""

import time

import ui
from harness import ProgramTest
from processes import wait_until

# Set Pin and Set Baudrate mean other things to a module of the "OK+" set, which answers
# "AT" as this set does: the first of them before Set Name (whose reply tells the two
# apart) asks the version queries first, which a module of this set ignores.
TELL_APART = ["AT+VERS?", "AT+VERR?"]


class Commands(ProgramTest):
    def setUp(self):
        super().setUp()
        self.start_connected()

    def test_set_name_pin_and_baud_rate(self):
        form = self.form
        self.click(form.Button2)  # the start-up name, "BTNAME"
        self.module.wait_commands(["AT", "AT+NAMEBTNAME"])
        self.wait_memo_lines(["OK", "OKsetname"])

        self.replace_text(form.Edit2, "1234")
        self.click(form.Button3)
        self.module.wait_commands(["AT", "AT+NAMEBTNAME", "AT+PIN1234"])
        self.wait_memo_lines(["OK", "OKsetname", "OKsetPIN"])

        self.pick(form.ComboBox1, "115200")
        self.assertEqual(form.combo_text(form.ComboBox1), "115200")
        self.click(form.Button6)
        self.module.wait_commands(["AT", "AT+NAMEBTNAME", "AT+PIN1234", "AT+BAUD8"])
        self.wait_memo_lines(["OK", "OKsetname", "OKsetPIN", "OK115200"])
        self.assertEqual(ui.name(form.Button1), "Disconnect")
        self.program.assert_no_dialog()

    def test_names_go_out_as_typed(self):
        # (name, bytes at the module): empty gives the bare command; Latin-1
        # letters go out as one byte each. The keyboard of the X server has no
        # key for "ö" (and Qt misses xdotool's short-lived remapping), so that
        # name is put in through the accessibility interface instead.
        cases = [("", "AT+NAME"), ("My Module-7", "AT+NAMEMy Module-7"),
                 ("Jörg", "AT+NAMEJ\xf6rg")]
        expected = ["AT"]
        for name, sent in cases:
            with self.subTest(name=name):
                if name.isascii():
                    self.replace_text(self.form.Edit1, name)
                else:
                    ui.set_text(self.form.Edit1, name)
                    self.assertEqual(ui.text(self.form.Edit1), name)
                self.click(self.form.Button2)
                expected.append(sent)
                self.module.wait_commands(expected)

    def test_pin_box_takes_digits_only_from_the_keyboard(self):
        self.replace_text(self.form.Edit2, "12ab3-4", expected="1234")
        self.click(self.form.Button3)
        self.module.wait_commands(["AT", *TELL_APART, "AT+PIN1234"])

    def test_pin_box_takes_no_letter_with_alt_or_altgr_held(self):
        self.replace_text(self.form.Edit2, "12")
        # Alt and Ctrl+Alt (AltGr as Windows reports it) with letters and signs.
        self.input.keys("alt+a", "ctrl+alt+q", "alt+shift+b", "ctrl+alt+minus", "alt+3")
        wait_until(lambda: ui.text(self.form.Edit2) == "123", ui.TIMEOUT,
                   f"the box to read '123' (it reads {ui.text(self.form.Edit2)!r})")
        # The shortcuts still work: select all, then type over it.
        self.input.keys("ctrl+a")
        self.input.type("9")
        wait_until(lambda: ui.text(self.form.Edit2) == "9", ui.TIMEOUT, "the box to read '9'")

    def test_return_and_keypad_enter_press_the_focused_button(self):
        self.input.focus_window(self.program.window_id)
        ui.fresh(self.form.Button2).get_component_iface().grab_focus()
        wait_until(lambda: "focused" in ui.states(self.form.Button2), ui.TIMEOUT,
                   "Set Name to have the focus")
        self.input.keys("Return")
        self.module.wait_commands(["AT", "AT+NAMEBTNAME"])
        self.input.keys("KP_Enter")
        self.module.wait_commands(["AT", "AT+NAMEBTNAME", "AT+NAMEBTNAME"])

    def test_set_baudrate_sends_the_entry_the_typed_text_equals_and_nothing_for_other_text(self):
        field = [c for c in ui.children(self.form.ComboBox1) if ui.role(c) == "text"][0]
        self.replace_text(field, "96000")
        self.click(self.form.Button6)
        time.sleep(1)  # a command would have reached the module by now
        self.assertEqual(self.module.commands(), ["AT"])
        self.program.assert_no_dialog()
        self.replace_text(field, "2400")
        self.click(self.form.Button6)
        self.module.wait_commands(["AT", *TELL_APART, "AT+BAUD2"])
