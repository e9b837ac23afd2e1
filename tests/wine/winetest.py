# SPDX-License-Identifier: GPL-3.0-or-later
"""What the tests of the Windows program under Wine share: the form's places, the
virtual module behind a COM port, and a Wine prefix on the stage's X server.

DISPLAY names the stage's private X server (Wine's desktop process stays on the
display it started on), WINEPREFIX the stage's Wine prefix and
QUENLO_MODULE_REMOTE the loopback port of module-remote, which plays modules as
COM ports of that prefix. Wine's windows are not accessible through AT-SPI, so
the program is driven by where its components sit in the form (no window
manager: a window has no frame), and read back through the module, the
clipboard, the screen and the process's end.
"""

import argparse
import os
import re
import socket
import subprocess
import sys
import time
import unittest
from xml.etree import ElementTree

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))

from processes import wait_until  # noqa: E402

TIMEOUT = 30
FORM = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "app", "Unit1.ui")
SERIAL_DEVICE_MAP = r"HKLM\HARDWARE\DEVICEMAP\SERIALCOMM"


class Form:
    """The window's title, size and each component's place, read from the form
    (96 dpi; children are placed relative to their parents), at a scale."""

    def __init__(self, path=FORM, scale=1.0):
        root = ElementTree.parse(path).getroot().find("widget")
        self.scale = scale
        self.title = root.find("property[@name='windowTitle']/string").text
        self.size = tuple(round(value * scale) for value in self._rect(root)[2:])
        self.places = {}  # name -> (left, top, width, height) in the window
        self.captions = {}  # name -> caption of the buttons and group boxes
        self._walk(root, 0, 0)
        self.centres = {name: (left + width // 2, top + height // 2)
                        for name, (left, top, width, height) in self.places.items()}

    @staticmethod
    def _rect(widget):
        rect = widget.find("property[@name='geometry']/rect")
        return tuple(int(rect.find(key).text) for key in ("x", "y", "width", "height"))

    def _walk(self, parent, left, top):
        for child in parent.findall("widget"):
            x, y, width, height = self._rect(child)
            name = child.get("name")
            self.places[name] = tuple(round(value * self.scale) for value in
                                      (left + x, top + y, width, height))
            for key in ("text", "title"):
                caption = child.find(f"property[@name='{key}']/string")
                if caption is not None and child.get("class") in ("QPushButton", "QGroupBox"):
                    self.captions[name] = caption.text
            self._walk(child, left + x, top + y)


class RemoteModule:
    """A virtual module as a COM port, over module-remote's line protocol."""

    def __init__(self, name, *firmware):
        """firmware: quenlo-vmodule's options for the module played (its command set,
        variant, guard time); none: the window's own set."""
        host, port = os.environ["QUENLO_MODULE_REMOTE"].rsplit(":", 1)
        self.name = name
        self.socket = socket.create_connection((host, int(port)), timeout=TIMEOUT)
        self.replies = self.socket.makefile("r")
        self.request(" ".join(("module", name, *firmware)))

    def request(self, line):
        self.socket.sendall(f"{line}\n".encode())
        reply = self.replies.readline().strip()
        if reply != "ok" and not reply.startswith("ok "):
            raise AssertionError(f"module-remote: {line}: {reply}")
        return reply[3:]

    def received(self):
        hex_text = self.request(f"received {self.name}")
        return b"" if hex_text == "-" else bytes.fromhex(hex_text)

    def stored_rate(self):
        """The rate the module holds for its next power-up (the OK+ set), or runs at."""
        return int(self.request(f"storedrate {self.name}"))

    def wait_host_open(self, is_open):
        self.request(f"waitopen {self.name} {1 if is_open else 0} {TIMEOUT * 1000}")

    def close(self):
        # The socket's descriptor stays open while its file object does, and
        # module-remote serves one connection at a time: a failed test, whose
        # traceback holds this object, would keep the next test's modules waiting.
        self.replies.close()
        self.socket.close()


class WineDesktop:
    """Programs of one Wine prefix on the stage's X server, and that screen."""

    def __init__(self, wine, prefix):
        self.wine_path = wine
        self.prefix = prefix
        self.x_env = {"PATH": "/usr/bin:/bin", "DISPLAY": os.environ["DISPLAY"]}
        self.wine_env = dict(self.x_env, HOME=os.environ.get("HOME", "/root"),
                             WINEPREFIX=prefix, WINEDEBUG="-all")

    def wine(self, *arguments, check=True):
        return subprocess.run([self.wine_path, *arguments], env=self.wine_env, check=check,
                              capture_output=True, text=True, timeout=TIMEOUT).stdout

    def list_port(self, port, device=r"\Device\QuenloTest"):
        """Puts the port into the serial device map, where drivers list their ports
        (a link made by hand is not listed by Wine); the key is volatile, it lasts
        while the prefix's Wine server runs. Returns a function that takes it out."""
        self.wine("reg", "add", SERIAL_DEVICE_MAP, "/v", device, "/t", "REG_SZ", "/d", port, "/f")
        listed = self.wine("reg", "query", SERIAL_DEVICE_MAP, check=False)
        if port not in listed.split():
            raise AssertionError(f"{port} is not in the serial device map: {listed}")
        return lambda: self.wine("reg", "delete", SERIAL_DEVICE_MAP, "/v", device, "/f",
                                 check=False)

    def xdotool(self, *arguments):
        return subprocess.run(["xdotool", *arguments], env=self.x_env, check=True,
                              capture_output=True, text=True, timeout=TIMEOUT).stdout

    def find_window(self, title):
        found = {}

        def shown():
            result = subprocess.run(["xdotool", "search", "--onlyvisible", "--name",
                                     f"^{title}$"], env=self.x_env,
                                    capture_output=True, text=True, timeout=TIMEOUT)
            ids = result.stdout.split()
            if ids:
                found["id"] = ids[0]
            return bool(ids)

        wait_until(shown, TIMEOUT, f"the window {title!r}")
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

    @staticmethod
    def _crop(geometry):
        return f"{geometry['WIDTH']}x{geometry['HEIGHT']}+{geometry['X']}+{geometry['Y']}"

    def screenshot(self, folder, name, geometry):
        os.makedirs(os.path.join(folder, "screenshots"), exist_ok=True)
        subprocess.run(["import", "-window", "root", "-crop", self._crop(geometry), "+repage",
                        os.path.join(folder, "screenshots", f"{name}.png")], env=self.x_env,
                       check=True, timeout=TIMEOUT)

    def pixels(self, geometry):
        """The screen inside geometry as rows of (r, g, b)."""
        ppm = subprocess.run(["import", "-window", "root", "-crop", self._crop(geometry),
                              "+repage", "-depth", "8", "ppm:-"], env=self.x_env,
                             check=True, capture_output=True, timeout=TIMEOUT).stdout
        # P6, width, height, largest value, one whitespace byte, then the samples.
        header = re.match(rb"P6\s+(\d+)\s+(\d+)\s+255\s", ppm)
        if header is None:
            raise AssertionError(f"not an 8-bit PPM picture: {ppm[:20]!r}")
        width, height = int(header.group(1)), int(header.group(2))
        data = ppm[header.end():]
        return [[tuple(data[(y * width + x) * 3:(y * width + x) * 3 + 3]) for x in range(width)]
                for y in range(height)]

    def windows(self, window_list):
        """The visible top-level windows as window_list.exe sees them."""
        rows = []
        for line in self.wine(window_list).splitlines():
            hwnd, owner, class_name, awareness, *place, title = line.split("\t", 8)
            rows.append({"hwnd": hwnd, "owner": owner, "class": class_name,
                         "awareness": awareness, "title": title,
                         "geometry": dict(zip(("X", "Y", "WIDTH", "HEIGHT"), map(int, place)))})
        return rows

    def owned_window(self, window_list, owner):
        """The first visible window that owner (an HWND as window_list prints it)
        owns, or None: the boxes the program shows over its window."""
        owned = [w for w in self.windows(window_list) if w["owner"] == owner]
        return owned[0] if owned else None


def choose_last_port(desktop, window, form):
    """Picks the port that sorts last in the port picker (COM7 among the registry's
    ports): opens its list, goes down to the last entry and takes it."""
    desktop.click(window, form.centres["ComComboBox1"])
    time.sleep(0.5)
    desktop.keys(*["Down"] * 8, "Return")


def _bright_columns(pixels, box, threshold):
    """The x of every column inside box (left, top, width, height) that has a pixel
    brighter than threshold (luminance, 0..255)."""
    left, top, width, height = box
    columns = set()
    for y in range(top, top + height):
        for x in range(left, left + width):
            r, g, b = pixels[y][x]
            if 0.299 * r + 0.587 * g + 0.114 * b > threshold:
                columns.add(x)
    return columns


# The style's caption colours against its dark faces: button text #f2f6ff on a
# gradient no lighter than #67a0ff (its focus frame #9cc4ff is dimmer than the
# text), group box titles #9fc2ff on a near-black face.
BUTTON_TEXT_LUMINANCE = 200
TITLE_TEXT_LUMINANCE = 150


# The style's text on its faces: #e4ecfb.
LABEL_TEXT_LUMINANCE = 200


def text_seen(pixels, place):
    """Whether the label at place (left, top, width, height) in the window's client
    area shows any text."""
    return bool(_bright_columns(pixels, place, LABEL_TEXT_LUMINANCE))


def clipped_captions(form, pixels):
    """The captions of the form, seen on the screen (pixels of the window's client
    area), that run into an edge of their component: a caption too wide for its
    place is cut off there. Each is named with what was seen; none is an empty list.
    """
    clipped = []
    for name, caption in sorted(form.captions.items()):
        left, top, width, height = form.places[name]
        edge = max(2, round(2 * form.scale))  # the frame and a pixel of room
        if name.startswith("GroupBox"):
            # The title sits in the band above the first row of components.
            band = (left, top, width, round(16 * form.scale))
            columns = _bright_columns(pixels, band, TITLE_TEXT_LUMINANCE)
            inside = (left + edge, left + width - 1 - edge)
        else:
            inner = (left + edge, top + edge, width - 2 * edge, height - 2 * edge)
            columns = _bright_columns(pixels, inner, BUTTON_TEXT_LUMINANCE)
            inside = (inner[0], inner[0] + inner[2] - 1)
        if not columns:
            clipped.append(f"{name} {caption!r}: no caption seen")
        elif min(columns) <= inside[0] or max(columns) >= inside[1]:
            clipped.append(f"{name} {caption!r}: drawn over x {min(columns)}..{max(columns)}, "
                           f"room {inside[0] + 1}..{inside[1] - 1}")
    return clipped


def main(module, option_names):
    """Runs the tests of module with its required options (--NAME, one each) parsed
    into module.options, and exits with their result."""
    parser = argparse.ArgumentParser()
    for name in option_names:
        parser.add_argument(f"--{name}", required=True)
    options, rest = parser.parse_known_args()
    os.makedirs(options.artifacts, exist_ok=True)
    module.options = options
    result = unittest.main(module=module, argv=[sys.argv[0], *rest], exit=False,
                           verbosity=2).result
    sys.exit(0 if result.wasSuccessful() else 1)
