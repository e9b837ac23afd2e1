# SPDX-License-Identifier: GPL-3.0-or-later
"""The Windows programs under Wine on a module of the "OK+" command set whose
firmware takes about one command a second (a command sooner after its last reply
is lost), as users report of such modules.

    python3 windows_okplus.py --program quenlo-btconfig.exe --ctl quenlo-btctl.exe \\
        --wine WINE64 --window-list window_list.exe --artifacts DIR

Run in the stage's Wine prefix at 96 dpi (see winetest.py for the environment);
module-remote plays the module as COM7.
"""

import os
import subprocess
import sys
import time
import unittest

import winetest
from winetest import Form, RemoteModule, WineDesktop, choose_last_port, text_seen, wait_until
from processes import ProcessSet

PORT = "COM7"
TIMEOUT = 30
OK_PLUS_AT_ITS_PACE = ("--command-set", "okplus", "--guard-time", "1000")
# What the firmware answers to the probe and its version query.
PROBES = b"AT" + b"AT+VERS?"
PROBE_STEPS = '"AT" -> "OK"\n"AT+VERS?" -> "quenlo-vmodule-okplus"\ncommand set: okplus\n'
REFUSED_1200 = ("1200 baud is refused for the OK+ command set: its makers say that at 1200 a "
                "module of this set takes no more commands until it is reset by hand")

options = None  # set by winetest.main


class OnOkPlusModule(unittest.TestCase):
    def setUp(self):
        self.module = RemoteModule(PORT, *OK_PLUS_AT_ITS_PACE)
        self.addCleanup(self.module.close)
        self.desktop = WineDesktop(options.wine, os.environ["WINEPREFIX"])


class CommandLineOnOkPlus(OnOkPlusModule):
    def btctl(self, *arguments):
        run = subprocess.run([options.wine, options.ctl, *arguments], env=self.desktop.wine_env,
                             capture_output=True, text=True, timeout=60)
        # The console's line ends, whichever the C runtime writes.
        return (run.returncode, run.stdout.replace("\r\n", "\n"),
                run.stderr.replace("\r\n", "\n"))

    def test_probe_then_set_use_the_sets_commands_at_its_pace_and_read_back(self):
        status, out, errors = self.btctl("probe", PORT)
        self.assertEqual((status, errors), (0, ""), out)
        self.assertEqual(out, PROBE_STEPS)
        self.assertEqual(self.module.received(), PROBES)

        # Right after the probe's last reply, as a script runs it: when the program
        # starts within the firmware's second, its first "AT" is lost and the probes
        # go on until one is heard.
        self.module.request(f"clear {PORT}")
        status, out, errors = self.btctl("set", PORT, "--name", "Garden", "--module-rate", "57600")
        self.assertEqual((status, errors), (0, ""), out)
        _, found, steps = out.partition(PROBE_STEPS)
        self.assertTrue(found, out)
        self.assertEqual(steps,
                         '"AT+NAMEGarden" -> "OK+Set:Garden"\n'
                         '"AT+NAME?" -> "OK+Get:Garden"\n'
                         '"AT+BAUD3" -> "OK+Set:3"\n'
                         '"AT+BAUD?" -> "OK+Get:3"\n'
                         "the module takes 57600 baud at its next power-up: power it off and "
                         "on, then give --baud 57600 to talk to it\n")
        self.assertTrue(self.module.received().endswith(
            PROBES + b"AT+NAMEGarden" + b"AT+NAME?" + b"AT+BAUD3" + b"AT+BAUD?"))
        self.assertEqual(self.module.stored_rate(), 57600)

    def test_1200_is_refused_with_the_sets_reason_after_the_probes_alone(self):
        status, out, errors = self.btctl("set", PORT, "--module-rate", "1200")
        self.assertEqual(status, 4, out)
        self.assertEqual(out, PROBE_STEPS)
        self.assertTrue(errors.startswith(f"quenlo-btctl: {REFUSED_1200}"), errors)
        self.assertEqual(self.module.received(), PROBES)
        self.assertEqual(self.module.stored_rate(), 9600)


class WindowOnOkPlus(OnOkPlusModule):
    def setUp(self):
        super().setUp()
        self.form = Form()
        self.processes = ProcessSet(options.artifacts)
        self.addCleanup(self.processes.stop_all)
        self.addCleanup(self.desktop.list_port(PORT))

    def type_into(self, window, name, text):
        self.desktop.click(window, self.form.centres[name])
        self.desktop.keys("ctrl+a")
        self.desktop.xdotool("type", "--delay", "50", text)

    def wait_received(self, expected, what):
        wait_until(lambda: self.module.received() == expected, 2 * TIMEOUT, what, interval=0.5)

    def test_the_buttons_use_the_sets_commands_the_line_names_it_and_1200_is_refused(self):
        desktop = self.desktop
        program = self.processes.start("windows-okplus", [options.wine, options.program],
                                       env=desktop.wine_env)
        window = desktop.find_window(self.form.title)
        geometry = desktop.geometry(window)
        choose_last_port(desktop, window, self.form)
        self.type_into(window, "Edit1", "Garden")
        self.type_into(window, "ComboBox1", "57600")

        def line_shows_text():
            return text_seen(desktop.pixels(geometry), self.form.places["Label1"])

        desktop.click(window, self.form.centres["Button1"])
        self.module.wait_host_open(True)
        self.wait_received(b"AT", "the probe")
        # Both the window's own set and this one answer "AT" alike; nothing tells
        # them apart yet, so the line stays empty.
        time.sleep(2)
        self.assertFalse(line_shows_text(), "the line is empty until the set is known")

        # The rate means another thing in each of the two sets: their version query
        # tells them apart first, then the rate goes out by this set's own table.
        desktop.click(window, self.form.centres["Button6"])
        self.wait_received(b"AT" + b"AT+VERS?" + b"AT+BAUD3" + b"AT+BAUD?",
                           "the version query, the rate and its read-back")
        wait_until(line_shows_text, TIMEOUT, "the line naming the set")
        self.assertEqual(self.module.stored_rate(), 57600)

        desktop.click(window, self.form.centres["Button2"])
        setting_name = b"AT" + b"AT+VERS?" + b"AT+BAUD3" + b"AT+BAUD?" + b"AT+NAMEGarden"
        self.wait_received(setting_name + b"AT+NAME?", "the name and its read-back")

        def answers():
            desktop.click(window, self.form.centres["Memo1"])
            desktop.keys("ctrl+a", "ctrl+c")
            return desktop.clipboard().replace(b"\r\n", b"\n").split(b"\n")

        # Each read is an entry of its own, and a reply may come in more than one.
        shown = b"OK" b"quenlo-vmodule-okplus" b"OK+Set:3" b"OK+Get:3" b"OK+Set:Garden" \
            b"OK+Get:Garden"
        wait_until(lambda: b"".join(answers()) == shown, TIMEOUT,
                   "the replies in the answer box", interval=0.5)
        desktop.keys("ctrl+End")  # no selection in the picture
        time.sleep(0.5)
        desktop.screenshot(options.artifacts, "windows-okplus", geometry)

        # 1200 is refused before anything goes out, in the system's box.
        main = [w for w in desktop.windows(options.window_list) if w["title"] == self.form.title]
        self.type_into(window, "ComboBox1", "1200")
        desktop.click(window, self.form.centres["Button6"])

        def the_box():
            return desktop.owned_window(options.window_list, main[0]["hwnd"])

        box = wait_until(the_box, TIMEOUT, "the refusal's box")
        # The system's box says its text to window_list; a box of Qt's own draws it.
        if box["class"] == "#32770":
            texts = desktop.wine(options.window_list, "--texts", box["hwnd"])
            self.assertIn(f"{REFUSED_1200}.", texts)
        time.sleep(2)  # a command would have gone out by now
        desktop.screenshot(options.artifacts, "windows-okplus-1200-refused", box["geometry"])
        self.assertEqual(self.module.received(), setting_name + b"AT+NAME?")
        self.assertEqual(self.module.stored_rate(), 57600)
        desktop.keys("Return")
        wait_until(lambda: the_box() is None, TIMEOUT, "the box to close")

        desktop.click(window, self.form.centres["Button4"])
        program.wait(timeout=TIMEOUT)
        self.module.wait_host_open(False)


if __name__ == "__main__":
    winetest.main(sys.modules[__name__], ("program", "ctl", "wine", "window-list", "artifacts"))
