# SPDX-License-Identifier: GPL-3.0-or-later
"""Builds the Debian package, installs it into a scratch root and checks the tree.

    /usr/bin/python3 test_package.py --build-dir DIR --version V --app-id ID \
        --icon-sizes "16 22 ..."

The package is made once (cpack in the build folder) and unpacked with dpkg-deb,
which is what dpkg does with the files; every test then looks at that tree: the
programs run from it, the desktop entry, the metainfo and the manual pages
validate, every icon size is there at its size, and lintian finds nothing.
"""

import argparse
import glob
import gzip
import os
import re
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support",
                                "desktop"))
from private_desktop import PrivateDesktop  # noqa: E402

ARGS = None
PROGRAMS = ("quenlo-btconfig", "quenlo-btctl", "quenlo-vmodule")
# The window program's X11 class is its file name; the desktop entry names it.
WINDOW_CLASS = "quenlo-btconfig"


def run(command, **kwargs):
    return subprocess.run(command, capture_output=True, text=True, timeout=120, **kwargs)


def png_size_and_colour_type(path):
    with open(path, "rb") as f:
        head = f.read(26)
    if head[:8] != b"\x89PNG\r\n\x1a\n" or head[12:16] != b"IHDR":
        raise AssertionError(f"{path} is not a PNG file")
    width, height = struct.unpack(">II", head[16:24])
    return width, height, head[25]


def desktop_entry(path):
    entry = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            if "=" in line and not line.startswith("#"):
                key, value = line.rstrip("\n").split("=", 1)
                entry[key] = value
    return entry


class InstalledPackage(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.scratch = tempfile.mkdtemp(prefix="quenlo-package-")
        out = os.path.join(cls.scratch, "out")
        made = run(["cpack", "-G", "DEB", "-B", out,
                    "--config", os.path.join(ARGS.build_dir, "CPackConfig.cmake")])
        if made.returncode != 0:
            raise AssertionError(f"cpack failed:\n{made.stdout}{made.stderr}")
        debs = glob.glob(os.path.join(out, "*.deb"))
        if len(debs) != 1:
            raise AssertionError(f"cpack made {debs}, not one package")
        cls.deb = debs[0]
        cls.root = os.path.join(cls.scratch, "root")
        subprocess.run(["dpkg-deb", "-x", cls.deb, cls.root], check=True)
        fields = run(["dpkg-deb", "-f", cls.deb]).stdout
        cls.control = dict(line.split(": ", 1) for line in fields.splitlines()
                           if ": " in line and not line.startswith(" "))

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.scratch, ignore_errors=True)

    def path(self, *parts):
        return os.path.join(self.root, *parts)

    def installed(self, relative):
        self.assertTrue(os.path.isfile(self.path(relative)), f"{relative} is not installed")
        return self.path(relative)

    # -- the package itself --------------------------------------------------

    def test_control_names_the_version_section_and_dependencies(self):
        arch = run(["dpkg", "--print-architecture"]).stdout.strip()
        self.assertEqual(os.path.basename(self.deb), f"quenlo-btconfig_{ARGS.version}_{arch}.deb")
        self.assertEqual(self.control["Package"], "quenlo-btconfig")
        self.assertEqual(self.control["Version"], ARGS.version)
        self.assertEqual(self.control["Section"], "comm")
        depends = [d.split()[0] for d in self.control["Depends"].split(", ")]
        for needed in ("fonts-dejavu-extra", "libqt6widgets6", "libc6", "libstdc++6"):
            self.assertIn(needed, depends)

    def test_tree_holds_exactly_the_programs_and_their_files(self):
        share = "usr/share"
        expected = {f"usr/bin/{p}" for p in PROGRAMS}
        expected |= {f"{share}/man/man1/{p}.1.gz" for p in PROGRAMS}
        expected |= {f"{share}/applications/{ARGS.app_id}.desktop",
                     f"{share}/metainfo/{ARGS.app_id}.metainfo.xml",
                     f"{share}/doc/quenlo-btconfig/copyright",
                     f"{share}/doc/quenlo-btconfig/changelog.gz",
                     f"{share}/doc/quenlo-btconfig/README.md"}
        expected |= {f"{share}/icons/hicolor/{s}x{s}/apps/{ARGS.app_id}.png"
                     for s in ARGS.icon_sizes}
        found = set()
        for folder, _, files in os.walk(self.root):
            found |= {os.path.relpath(os.path.join(folder, f), self.root) for f in files}
        self.assertEqual(found, expected)

    def test_lintian_reports_no_error_and_no_warning(self):
        checked = run(["lintian", "--fail-on", "error,warning", "--tag-display-limit", "0",
                       self.deb])
        tags = [line for line in checked.stdout.splitlines() if line[:2] in ("E:", "W:")]
        self.assertEqual(tags, [], checked.stdout)
        self.assertEqual(checked.returncode, 0, checked.stdout + checked.stderr)

    # -- desktop integration -------------------------------------------------

    def test_desktop_entry_validates_and_leads_to_the_program_and_icon(self):
        path = self.installed(f"usr/share/applications/{ARGS.app_id}.desktop")
        checked = run(["desktop-file-validate", path])
        self.assertEqual((checked.returncode, checked.stdout + checked.stderr), (0, ""))
        entry = desktop_entry(path)
        self.installed(os.path.join("usr/bin", entry["Exec"].split()[0]))
        self.assertEqual(entry["Icon"], ARGS.app_id)
        self.assertEqual(entry["StartupWMClass"], WINDOW_CLASS)

    def test_metainfo_validates_and_carries_this_release(self):
        path = self.installed(f"usr/share/metainfo/{ARGS.app_id}.metainfo.xml")
        checked = run(["appstreamcli", "validate", "--no-net", "--pedantic", path])
        self.assertEqual(checked.returncode, 0, checked.stdout + checked.stderr)
        with open(path, encoding="utf-8") as f:
            text = f.read()
        self.assertIn(f"<id>{ARGS.app_id}</id>", text)
        self.assertIn(f'<launchable type="desktop-id">{ARGS.app_id}.desktop</launchable>', text)
        self.assertIn(f'<release version="{ARGS.version}"', text)
        self.assertIn("<screenshot", text)
        self.assertIn('<content_rating type="oars-1.1"', text)

    def test_every_icon_size_is_there_at_its_size_with_transparency(self):
        for size in ARGS.icon_sizes:
            with self.subTest(size=size):
                path = self.installed(f"usr/share/icons/hicolor/{size}x{size}/apps/"
                                      f"{ARGS.app_id}.png")
                width, height, colour_type = png_size_and_colour_type(path)
                self.assertEqual((width, height), (size, size))
                self.assertEqual(colour_type, 6, "RGBA, so the icon keeps its transparency")

    def test_every_program_has_a_manual_page_naming_this_version(self):
        for program in PROGRAMS:
            with self.subTest(program=program):
                page = self.installed(f"usr/share/man/man1/{program}.1.gz")
                with gzip.open(page, "rt", encoding="utf-8") as f:
                    # help2man quotes the section, the page written by hand does not.
                    self.assertRegex(f.read(), rf'\.TH "?{program.upper()}"? "?1"? .*'
                                     rf'{re.escape(ARGS.version)}')
                shown = run(["man", "--warnings", "-l", page],
                            env={**os.environ, "MANWIDTH": "80", "LC_ALL": "C.UTF-8"})
                self.assertEqual(shown.returncode, 0, shown.stderr)
                self.assertEqual(shown.stderr, "", "groff warnings")
                self.assertIn(program, shown.stdout)

    # -- the installed programs run ------------------------------------------

    def test_command_line_programs_print_their_version_and_usage(self):
        for name in ("quenlo-btctl", "quenlo-vmodule"):
            with self.subTest(program=name):
                program = self.installed(f"usr/bin/{name}")
                version = run([program, "--version"])
                self.assertEqual((version.returncode, version.stdout),
                                 (0, f"{name} {ARGS.version}\n"))
                usage = run([program, "--help"])
                self.assertEqual(usage.returncode, 0)
                self.assertTrue(usage.stdout.startswith(f"Usage: {name} "), usage.stdout)

    def test_window_program_shows_its_window_under_the_desktop_entry_class(self):
        program = self.installed("usr/bin/quenlo-btconfig")
        home = os.path.join(self.scratch, "home")
        runtime = os.path.join(self.scratch, "runtime")
        os.makedirs(home, exist_ok=True)
        os.makedirs(runtime, mode=0o700, exist_ok=True)
        desktop = PrivateDesktop().start()
        window = None
        try:
            env = {"PATH": "/usr/bin:/bin", "HOME": home, "XDG_RUNTIME_DIR": runtime,
                   "LANG": "C.UTF-8", "QT_QPA_PLATFORM": "xcb", **desktop.environment}
            window = subprocess.Popen([program], env=env, stdout=subprocess.PIPE,
                                      stderr=subprocess.STDOUT, text=True)
            found = run(["timeout", "30", "xdotool", "search", "--sync", "--onlyvisible",
                         "--class", f"^{WINDOW_CLASS}$"], env=env)
            self.assertEqual(found.returncode, 0, "no visible window of the installed program")
            window_id = found.stdout.split()[0]
            wm_class = run(["xprop", "-id", window_id, "WM_CLASS"], env=env).stdout
            self.assertIn(f'"{WINDOW_CLASS}"', wm_class)
            self.assertIsNone(window.poll(), "the program ended by itself")
        finally:
            if window is not None:
                window.send_signal(signal.SIGTERM)
                output = window.communicate(timeout=30)[0]
                if output:
                    print(output, file=sys.stderr)
            desktop.stop()


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--build-dir", required=True)
    parser.add_argument("--version", required=True)
    parser.add_argument("--app-id", required=True)
    parser.add_argument("--icon-sizes", required=True, type=lambda s: [int(n) for n in s.split()])
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
