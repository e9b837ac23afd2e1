# SPDX-License-Identifier: GPL-3.0-or-later
"""Losing the module while connected, and closing the program while connected."""

import ui
from harness import ProgramTest
from program import PROGRAM_TITLE
from screen import colour_counts, pixels, screenshot


class UnplugAndClose(ProgramTest):
    def setUp(self):
        super().setUp()
        self.start_connected()

    def test_unplug_shows_the_read_error_and_the_link_closes(self):
        self.module.hang_up()
        box = self.program.wait_for_dialog()
        self.assertEqual(box.title, PROGRAM_TITLE)
        # The error box adds a full stop only after characters above '.'; ')' is below.
        self.assertEqual(box.texts, ["ReadFile function failed (Error: 5)"])
        self.assertEqual(box.buttons, ["OK"])
        self.assertTrue(box.has_icon, "the error box shows an icon")
        _, red = colour_counts(pixels(box.icon_extents()))
        self.assertGreater(red, 20, "the error icon is drawn in red")
        self.input.park_pointer()
        screenshot("unplugged", box.extents().united(self.window_rect()))
        box.press("OK")
        box.wait_closed()
        self.wait_caption(self.form.Button1, "Connect")
        self.assertEqual(ui.text(self.form.Memo1), "OK")
        self.program.assert_no_dialog()

    def test_close_while_connected_releases_the_port_and_ends_cleanly(self):
        self.click(self.form.Button4)
        self.module.wait_host_open(False)
        self.assertEqual(self.program.wait_exit(), 0)
        self.assertEqual(self.module.commands(), ["AT"])
