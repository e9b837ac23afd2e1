# SPDX-License-Identifier: GPL-3.0-or-later
"""The Windows program under Wine, in an X server, against a virtual module.

    python3 windows_program.py --program quenlo-btconfig.exe --wine WINE64 \\
        --window-list window_list.exe --artifacts DIR

Run in the stage's Wine prefix at 96 dpi (see winetest.py for the environment);
module-remote plays the module as COM7.
"""

import os
import sys
import time
import unittest

import winetest
from winetest import (Form, RemoteModule, WineDesktop, choose_last_port, clipped_captions,
                      wait_until)
from processes import ProcessSet

PORT = "COM7"
TIMEOUT = 30

options = None  # set by winetest.main


class WindowsProgram(unittest.TestCase):
    def setUp(self):
        self.form = Form()
        self.processes = ProcessSet(options.artifacts)
        self.addCleanup(self.processes.stop_all)
        self.module = RemoteModule(PORT)
        self.addCleanup(self.module.close)
        self.desktop = WineDesktop(options.wine, os.environ["WINEPREFIX"])
        self.addCleanup(self.desktop.list_port(PORT))

    def start_program(self, name):
        program = self.processes.start(name, [options.wine, options.program],
                                       env=self.desktop.wine_env)
        return program, self.desktop.find_window(self.form.title)

    def test_connect_probes_the_module_shows_its_answer_and_close_releases_the_port(self):
        desktop = self.desktop
        program, window = self.start_program("windows-program")
        geometry = desktop.geometry(window)
        self.assertEqual((geometry["WIDTH"], geometry["HEIGHT"]), self.form.size)
        # The window is mapped before its first paint: judge the captions once every
        # one shows.
        wait_until(lambda: not any(c.endswith("no caption seen") for c in clipped_captions(
            self.form, desktop.pixels(geometry))), TIMEOUT, "every caption on the screen")
        self.assertEqual(clipped_captions(self.form, desktop.pixels(geometry)), [])

        choose_last_port(desktop, window, self.form)
        self.assertEqual(self.module.received(), b"", "choosing a port opens nothing")

        desktop.click(window, self.form.centres["Button1"])
        self.module.wait_host_open(True)
        wait_until(lambda: self.module.received() == b"AT", TIMEOUT, "the probe")

        def answer_shown():
            desktop.click(window, self.form.centres["Memo1"])
            desktop.keys("ctrl+a", "ctrl+c")
            return desktop.clipboard().strip() == b"OK"

        wait_until(answer_shown, TIMEOUT, "the answer in the answer box", interval=0.5)
        desktop.keys("ctrl+End")  # no selection in the picture
        time.sleep(0.5)
        desktop.screenshot(options.artifacts, "windows-connected", geometry)

        desktop.click(window, self.form.centres["Button4"])
        program.wait(timeout=TIMEOUT)
        self.module.wait_host_open(False)

    def test_info_is_the_systems_message_box_owned_by_the_window_with_an_empty_caption(self):
        desktop = self.desktop
        program, window = self.start_program("windows-program-info")
        main = [w for w in desktop.windows(options.window_list) if w["title"] == self.form.title]
        self.assertEqual(len(main), 1, "one main window")

        desktop.click(window, self.form.centres["Button5"])

        def the_box():
            return desktop.owned_window(options.window_list, main[0]["hwnd"])

        box = wait_until(the_box, TIMEOUT, "a window owned by the main window")
        # #32770 is the system's dialog class, which MessageBoxW's boxes have; Qt's
        # own windows are of Qt's classes.
        self.assertEqual(box["class"], "#32770")
        self.assertEqual(box["title"], "")
        time.sleep(0.5)
        desktop.screenshot(options.artifacts, "windows-info-box", box["geometry"])

        # OK is its one button, and the default: Return closes the box, the program runs on.
        desktop.keys("Return")
        wait_until(lambda: the_box() is None, TIMEOUT, "the box to close")
        self.assertIsNone(program.poll())
        desktop.click(window, self.form.centres["Button4"])
        program.wait(timeout=TIMEOUT)


if __name__ == "__main__":
    winetest.main(sys.modules[__name__], ("program", "wine", "window-list", "artifacts"))
