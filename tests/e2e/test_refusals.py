# SPDX-License-Identifier: GPL-3.0-or-later
"""Input the program refuses: told in a plain message box, nothing sent."""

import ui
from harness import ProgramTest
from program import PROGRAM_TITLE
from screen import screenshot
from test_commands import TELL_APART

NOT_CONNECTED = "Not connected to bluetooth module..."
NOT_A_PIN = "Only numbers can be a pin.."
NOT_LATIN1 = "Only Latin-1 characters can be in a name.."


class Refusals(ProgramTest):
    def setUp(self):
        super().setUp()
        self.module = self.start_module()
        self.start_program()

    def test_a_pin_that_is_not_a_number_is_refused(self):
        self.connect()
        self.click(self.form.Button3)  # the start-up PIN, "BTPIN"
        box = self.expect_plain_message(NOT_A_PIN, "pin-refused")
        box.press("OK")
        box.wait_closed()
        # Whatever goes out next must follow the probe directly: the refused
        # PIN left nothing on the line in between.
        self.click(self.form.Button2)
        self.module.wait_commands(["AT", "AT+NAMEBTNAME"])
        self.assertEqual(self.module.received(), "ATAT+NAMEBTNAME")

    def test_a_name_the_line_cannot_carry_is_refused(self):
        self.connect()
        # "Ł" has no byte of its own on the line; typed in through the
        # accessibility interface, as the X keyboard has no key for it.
        ui.set_text(self.form.Edit1, "Łukasz")
        self.click(self.form.Button2)
        box = self.expect_plain_message(NOT_LATIN1, None)
        box.press("OK")
        box.wait_closed()
        self.replace_text(self.form.Edit2, "1234")
        self.click(self.form.Button3)
        self.module.wait_commands(["AT", *TELL_APART, "AT+PIN1234"])
        self.assertEqual(self.module.received(), "AT" + "".join(TELL_APART) + "AT+PIN1234")

    def test_commands_while_not_connected_are_refused(self):
        form = self.form
        for button in ("Button2", "Button3", "Button6"):
            with self.subTest(button=button):
                self.click(getattr(form, button))
                box = self.expect_plain_message(
                    NOT_CONNECTED, "not-connected" if button == "Button2" else None)
                box.press("OK")
                box.wait_closed()
        self.assertFalse(self.module.ever_opened(), "the port was never opened")
        self.assertEqual(self.module.received(), "")

    def expect_plain_message(self, text, screenshot_name):
        box = self.program.wait_for_dialog()
        self.assertEqual(box.title, PROGRAM_TITLE)
        self.assertEqual(box.texts, [text])
        self.assertEqual(box.buttons, ["OK"])
        self.assertFalse(box.has_icon, "a plain message has no icon")
        if screenshot_name:
            self.input.park_pointer()
            screenshot(screenshot_name, box.extents().united(self.window_rect()))
        return box
