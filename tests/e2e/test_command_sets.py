# SPDX-License-Identifier: GPL-3.0-or-later
"""The window on a module of each command set and firmware variant: it finds the set,
sends each button's setting in that set's commands at the firmware's pace, refuses
what the set can't take, and says which set it found or why the module is silent,
on the line beside Info, which a screen reader hears as it changes."""

import ui
from events import Recorder
from harness import ProgramTest
from processes import wait_until

CRLF_FOUND = "This module speaks the CR LF command set."
OKPLUS_FOUND = "This module speaks the OK+ command set."
SILENCE = "No answer: check the baud rate, the command mode, the radio link."
PACED = ("--guard-time", "1000")  # a command within a second of a reply is lost

CRLF_SETTINGS = ["AT+NAME=Garden\r\n", "AT+NAME?\r\n", "AT+PSWD=123456\r\n", "AT+PSWD?\r\n",
                 "AT+UART=19200,0,0\r\n", "AT+UART?\r\n"]
OKPLUS_SETTINGS = ["AT+NAMEGarden", "AT+NAME?", "AT+PASS123456", "AT+PASS?", "AT+BAUD1",
                   "AT+BAUD?"]

# (firmware, the module's options, the line once the set is found, what the three
# buttons send with the read-backs).
FIRMWARE = [
    ("crlf", ("--command-set", "crlf"), CRLF_FOUND, CRLF_SETTINGS),
    ("crlf quoted pin", ("--command-set", "crlf", "--quoted-pin"), CRLF_FOUND,
     CRLF_SETTINGS[:3] + ['AT+PSWD="123456"\r\n'] + CRLF_SETTINGS[3:]),
    ("okplus", ("--command-set", "okplus", *PACED), OKPLUS_FOUND, OKPLUS_SETTINGS),
    ("okplus verr", ("--command-set", "okplus", "--version-query", "verr", *PACED), OKPLUS_FOUND,
     OKPLUS_SETTINGS),
    ("okplus clone wanting CR LF", ("--command-set", "okplus", "--line-end", "crlf", *PACED),
     OKPLUS_FOUND, [command + "\r\n" for command in OKPLUS_SETTINGS]),
]


class CommandSets(ProgramTest):
    def start(self, *module_options):
        self.events = Recorder("object:property-change:accessible-name")
        self.addCleanup(self.events.stop)
        self.module = self.start_module(*module_options)
        self.start_program()
        self.pick(self.form.ComComboBox1, self.module.port)

    @property
    def line(self):
        return ui.find(self.program.window, "label")

    def wait_line(self, text, timeout=ui.TIMEOUT):
        wait_until(lambda: ui.name(self.line) == text, timeout,
                   f"the line to read {text!r} (it reads {ui.name(self.line)!r})")

    def settings_sent(self):
        commands = self.module.commands()
        first = next((i for i, c in enumerate(commands) if c.startswith("AT+NAME")), len(commands))
        return commands[first:]

    def test_each_button_sets_its_value_in_the_modules_set(self):
        for firmware, options, found, settings in FIRMWARE:
            with self.subTest(firmware=firmware):
                self.start(*options)
                self.replace_text(self.form.Edit1, "Garden")
                self.replace_text(self.form.Edit2, "123456")
                self.pick(self.form.ComboBox1, "19200")
                self.click(self.form.Button1)
                if found == CRLF_FOUND:
                    self.wait_line(found)  # found on Connect
                # Pressed one after the other: each waits for the one before.
                for button in (self.form.Button2, self.form.Button3, self.form.Button6):
                    self.click(button)
                wait_until(lambda: self.settings_sent() == settings, 60,
                           f"the module to receive {settings} (it has {self.settings_sent()})")
                self.wait_line(found)
                self.program.assert_no_dialog()
                # The line's changes reach a screen reader as changes of its name.
                self.events.wait_for(
                    lambda seen: [e for e in seen if e.role == "label" and e.name == found],
                    ui.TIMEOUT, "the line's name to change")

    def test_the_own_set_gets_its_commands_unchanged_at_its_pace(self):
        self.start(*PACED)
        self.replace_text(self.form.Edit2, "1234")
        self.click(self.form.Button1)
        for button in (self.form.Button2, self.form.Button3, self.form.Button6):
            self.click(button)
        self.module.wait_commands(["AT", "AT+NAMEBTNAME", "AT+PIN1234", "AT+BAUD4"], 30)
        self.wait_memo_lines(["OK", "OKsetname", "OKsetPIN", "OK9600"])
        self.assertEqual(ui.name(self.line), "")
        self.program.assert_no_dialog()

    def test_okplus_refuses_a_short_pin_and_1200_before_anything_goes_out(self):
        self.start("--command-set", "okplus", *PACED)
        self.click(self.form.Button1)
        self.click(self.form.Button2)  # its reply shows the set
        self.wait_line(OKPLUS_FOUND, 30)
        self.module.wait_commands(["AT", "AT+NAMEBTNAME", "AT+NAME?"], 30)
        cases = [
            (self.form.Edit2, "1234", self.form.Button3,
             "The OK+ command set takes a PIN of exactly 6 digits, not 4."),
            (self.form.ComboBox1, "1200", self.form.Button6,
             "1200 baud is refused for the OK+ command set: its makers say that at 1200 a "
             "module of this set takes no more commands until it is reset by hand."),
        ]
        for box, value, button, refusal in cases:
            with self.subTest(value=value):
                if box is self.form.ComboBox1:
                    self.pick(box, value)
                else:
                    self.replace_text(box, value)
                self.click(button)
                dialog = self.program.wait_for_dialog()
                self.assertEqual(dialog.texts, [refusal])
                dialog.press("OK")
                dialog.wait_closed()
        self.assertEqual(self.module.commands(), ["AT", "AT+NAMEBTNAME", "AT+NAME?"])

    def test_a_rate_taken_by_an_okplus_module_for_the_own_set_is_mended_and_said(self):
        # Firmware that answers neither version query looks like the own set until its
        # reply to the rate command shows otherwise: 7 is 1200 baud in its table.
        self.start("--command-set", "okplus", "--version-query", "none", *PACED)
        self.pick(self.form.ComboBox1, "57600")
        self.click(self.form.Button1)
        self.module.wait_commands(["AT"])
        self.click(self.form.Button6)
        dialog = self.program.wait_for_dialog(60)
        self.assertEqual(dialog.texts, [
            "This module speaks the OK+ command set, not this program's own command set. It "
            "answered \"OK+Set:7\": it stored 1200 baud for its next power-up. It was set back "
            "to 9600 baud, the line's rate, at once (\"AT+BAUD0\")."])
        dialog.press("OK")
        dialog.wait_closed()
        self.assertEqual(self.module.commands(), ["AT", "AT+VERS?", "AT+VERR?", "AT+BAUD7",
                                                  "AT+BAUD0"])
        self.wait_memo_lines(["OK", "OK+Set:7", "OK+Set:0"])
        self.wait_line(OKPLUS_FOUND)

    def test_crlf_firmware_that_moves_to_its_new_rate_at_once_is_followed_there(self):
        self.start("--command-set", "crlf", "--uart-at-once")
        self.pick(self.form.ComboBox1, "19200")
        self.click(self.form.Button1)
        self.wait_line(CRLF_FOUND)
        self.click(self.form.Button6)
        self.wait_line("The module runs at 19200 baud now; so does the port.", 30)
        self.assertEqual(self.form.combo_text(self.form.ComComboBox2), "19200")
        self.program.assert_no_dialog()
        self.assertIn("AT+UART=19200,0,0\r\n", self.module.commands())

    def test_a_silent_module_is_explained_on_the_line(self):
        self.start("--baud", "19200")  # the window stays at 9600
        self.click(self.form.Button1)
        self.wait_line(SILENCE)
        self.events.wait_for(
            lambda seen: [e for e in seen if e.role == "label" and e.name == SILENCE],
            ui.TIMEOUT, "the line's name to change")
        self.assertEqual(ui.text(self.form.Memo1), "", "the answer box holds only the module's")
        self.program.assert_no_dialog()
