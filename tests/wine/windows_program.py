# SPDX-License-Identifier: GPL-3.0-or-later
"""The Windows program under Wine, in an X server, against a virtual module.

    python3 windows_program.py --program quenlo-btconfig.exe --wine WINE64 --artifacts DIR

DISPLAY names the stage's private X server (Wine's desktop process stays on the
display it started on), WINEPREFIX the Wine prefix to run in and
QUENLO_MODULE_REMOTE the loopback port of module-remote, which plays the module
as COM7. Wine's windows are not
accessible through AT-SPI, so the program is driven by where its components sit
in the form (96 dpi, no window manager: the window has no frame), and read back
through the module, the clipboard and the process's end.
"""

import argparse
import os
import socket
import subprocess
import sys
import time
import unittest
from xml.etree import ElementTree

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))

from processes import ProcessSet, wait_until  # noqa: E402

PORT = "COM7"
TIMEOUT = 30
FORM = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "app", "Unit1.ui")


class Form:
    """The window's title, size and each component's centre, read from the form
    (96 dpi; children are placed relative to their parents)."""

    def __init__(self, path):
        root = ElementTree.parse(path).getroot().find("widget")
        self.title = root.find("property[@name='windowTitle']/string").text
        self.size = self._rect(root)[2:]
        self.centres = {}
        self._walk(root, 0, 0)

    @staticmethod
    def _rect(widget):
        rect = widget.find("property[@name='geometry']/rect")
        return tuple(int(rect.find(key).text) for key in ("x", "y", "width", "height"))

    def _walk(self, parent, left, top):
        for child in parent.findall("widget"):
            x, y, width, height = self._rect(child)
            self.centres[child.get("name")] = (left + x + width // 2, top + y + height // 2)
            self._walk(child, left + x, top + y)


options = None


class RemoteModule:
    """A virtual module as a COM port, over module-remote's line protocol."""

    def __init__(self, name):
        host, port = os.environ["QUENLO_MODULE_REMOTE"].rsplit(":", 1)
        self.name = name
        self.socket = socket.create_connection((host, int(port)), timeout=TIMEOUT)
        self.replies = self.socket.makefile("r")
        self.request(f"module {name}")

    def request(self, line):
        self.socket.sendall(f"{line}\n".encode())
        reply = self.replies.readline().strip()
        if reply != "ok" and not reply.startswith("ok "):
            raise AssertionError(f"module-remote: {line}: {reply}")
        return reply[3:]

    def received(self):
        hex_text = self.request(f"received {self.name}")
        return b"" if hex_text == "-" else bytes.fromhex(hex_text)

    def wait_host_open(self, is_open):
        self.request(f"waitopen {self.name} {1 if is_open else 0} {TIMEOUT * 1000}")

    def close(self):
        self.socket.close()


class WindowsProgram(unittest.TestCase):
    def setUp(self):
        self.form = Form(FORM)
        self.processes = ProcessSet(options.artifacts)
        self.addCleanup(self.processes.stop_all)
        self.module = RemoteModule(PORT)
        self.addCleanup(self.module.close)
        self.x_env = {"PATH": "/usr/bin:/bin", "DISPLAY": os.environ["DISPLAY"]}
        self.wine_env = dict(self.x_env, HOME=os.environ.get("HOME", "/root"),
                             WINEPREFIX=os.environ["WINEPREFIX"], WINEDEBUG="-all")
        # Drivers list their ports here; a link made by hand is not listed by Wine.
        self.wine("reg", "add", r"HKLM\HARDWARE\DEVICEMAP\SERIALCOMM", "/v",
                  r"\Device\QuenloTest", "/t", "REG_SZ", "/d", PORT, "/f")
        self.addCleanup(self.wine, "reg", "delete", r"HKLM\HARDWARE\DEVICEMAP\SERIALCOMM",
                        "/v", r"\Device\QuenloTest", "/f")
        # The key is volatile: it lasts only while the stage's Wine server runs.
        listed = subprocess.run([options.wine, "reg", "query",
                                 r"HKLM\HARDWARE\DEVICEMAP\SERIALCOMM"], env=self.wine_env,
                                capture_output=True, text=True, timeout=TIMEOUT).stdout
        self.assertIn(PORT, listed.split(), "the test port is in the serial device map")

    def wine(self, *arguments):
        subprocess.run([options.wine, *arguments], env=self.wine_env, check=True,
                       capture_output=True, timeout=TIMEOUT)

    def xdotool(self, *arguments):
        return subprocess.run(["xdotool", *arguments], env=self.x_env, check=True,
                              capture_output=True, text=True, timeout=TIMEOUT).stdout

    def find_window(self):
        found = {}

        def shown():
            result = subprocess.run(["xdotool", "search", "--onlyvisible", "--name",
                                     f"^{self.form.title}$"], env=self.x_env,
                                    capture_output=True, text=True, timeout=TIMEOUT)
            ids = result.stdout.split()
            if ids:
                found["id"] = ids[0]
            return bool(ids)

        wait_until(shown, TIMEOUT, "the program's window")
        return found["id"]

    def geometry(self, window):
        values = dict(line.split("=", 1)
                      for line in self.xdotool("getwindowgeometry", "--shell", window).split())
        return {key: int(value) for key, value in values.items() if key != "WINDOW"}

    def click(self, window, place):
        self.xdotool("mousemove", "--window", window, str(place[0]), str(place[1]), "click", "1")

    def keys(self, *names):
        self.xdotool("key", "--delay", "50", *names)

    def clipboard(self):
        result = subprocess.run(["xclip", "-o", "-selection", "clipboard"],
                                env=self.x_env, capture_output=True, timeout=TIMEOUT)
        return result.stdout if result.returncode == 0 else b""

    def screenshot(self, name, geometry):
        folder = os.path.join(options.artifacts, "screenshots")
        os.makedirs(folder, exist_ok=True)
        crop = f"{geometry['WIDTH']}x{geometry['HEIGHT']}+{geometry['X']}+{geometry['Y']}"
        subprocess.run(["import", "-window", "root", "-crop", crop, "+repage",
                        os.path.join(folder, f"{name}.png")], env=self.x_env,
                       check=True, timeout=TIMEOUT)

    def test_connect_probes_the_module_shows_its_answer_and_close_releases_the_port(self):
        program = self.processes.start(
            "windows-program", [options.wine, options.program], env=self.wine_env)
        window = self.find_window()
        geometry = self.geometry(window)
        self.assertEqual((geometry["WIDTH"], geometry["HEIGHT"]), self.form.size)

        # The port picker lists the registry's ports in order and COM7 sorts last:
        # open its list, go down to the last entry and take it.
        self.click(window, self.form.centres["ComComboBox1"])
        time.sleep(0.5)
        self.keys(*["Down"] * 8, "Return")
        self.assertEqual(self.module.received(), b"", "choosing a port opens nothing")

        self.click(window, self.form.centres["Button1"])
        self.module.wait_host_open(True)
        wait_until(lambda: self.module.received() == b"AT", TIMEOUT, "the probe")

        def answer_shown():
            self.click(window, self.form.centres["Memo1"])
            self.keys("ctrl+a", "ctrl+c")
            return self.clipboard().strip() == b"OK"

        wait_until(answer_shown, TIMEOUT, "the answer in the answer box", interval=0.5)
        self.keys("ctrl+End")  # no selection in the picture
        time.sleep(0.5)
        self.screenshot("windows-connected", geometry)

        self.click(window, self.form.centres["Button4"])
        program.wait(timeout=TIMEOUT)
        self.module.wait_host_open(False)


def main():
    global options
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--wine", required=True)
    parser.add_argument("--artifacts", required=True)
    options, rest = parser.parse_known_args()
    os.makedirs(options.artifacts, exist_ok=True)
    result = unittest.main(argv=[sys.argv[0], *rest], exit=False, verbosity=2).result
    sys.exit(0 if result.wasSuccessful() else 1)


if __name__ == "__main__":
    main()
