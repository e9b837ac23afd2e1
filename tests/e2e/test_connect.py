# SPDX-License-Identifier: GPL-3.0-or-later
"""Connecting to the virtual module: the port picker, the probe, the reply."""

import ui
from harness import ProgramTest
from program import PROGRAM_TITLE
from screen import screenshot


class Connect(ProgramTest):
    def setUp(self):
        super().setUp()
        self.module = self.start_module()
        self.start_program()

    def test_connect_probes_the_module_and_shows_its_reply(self):
        form = self.form
        self.assertIn(self.module.port, self.entries(form.ComComboBox1),
                      "the port picker lists the module's port")
        self.pick(form.ComComboBox1, self.module.port)
        self.assertEqual(form.combo_text(form.ComComboBox1), self.module.port)
        self.assertFalse(self.module.host_has_open(), "choosing a port does not open it")

        self.click(form.Button1)
        self.module.wait_commands(["AT"])
        self.wait_memo_lines(["OK"])
        self.wait_caption(form.Button1, "Disconnect")
        self.program.assert_no_dialog()
        self.input.park_pointer()
        screenshot("connected", self.window_rect())

        self.click(form.Button1)
        self.module.wait_host_open(False)
        self.wait_caption(form.Button1, "Connect")
        self.assertEqual(self.module.commands(), ["AT"], "Disconnect sends nothing")
        self.assertEqual(ui.text(form.Memo1), "OK", "the answer box keeps what it showed")

    def test_info_while_connected_changes_nothing(self):
        self.connect()
        self.click(self.form.Button5)
        box = self.program.wait_for_dialog()
        box.press("OK")
        box.wait_closed()
        self.assertEqual(ui.name(self.form.Button1), "Disconnect")
        self.assertTrue(self.module.host_has_open())
        self.assertEqual(self.module.commands(), ["AT"])
        self.assertEqual(ui.text(self.form.Memo1), "OK")

    def test_connect_without_a_port_shows_the_open_error(self):
        # No port chosen: the program tries its start-up name, COM1, which
        # Linux does not have.
        self.click(self.form.Button1)
        box = self.program.wait_for_dialog()
        self.assertEqual(box.title, PROGRAM_TITLE)
        self.assertEqual(box.texts, ["Unable to open com port (Error: 2)"])
        self.assertEqual(box.buttons, ["OK"])
        box.press("OK")
        box.wait_closed()
        self.wait_caption(self.form.Button1, "Connect")
        self.assertFalse(self.module.ever_opened())

    def test_connect_again_probes_again(self):
        self.pick(self.form.ComComboBox1, self.module.port)
        for round_ in range(1, 3):
            self.click(self.form.Button1)
            self.module.wait_commands(["AT"] * round_)
            self.wait_memo_lines(["OK"] * round_)
            self.wait_caption(self.form.Button1, "Disconnect")
            self.click(self.form.Button1)
            self.module.wait_host_open(False)
            self.wait_caption(self.form.Button1, "Connect")
