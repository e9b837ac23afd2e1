# SPDX-License-Identifier: GPL-3.0-or-later
"""The Windows release: what the executables declare to Windows, what the archive
holds, and the program run from the archive in a fresh Wine prefix at 144 dpi.

    python3 windows_release.py --archive quenlo-btconfig-V-win64.zip --version V \\
        --program quenlo-btconfig.exe --ctl quenlo-btctl.exe --licence LICENSE \\
        --wine WINE64 --window-list window_list.exe --artifacts DIR

The executables are read with pefile (no Wine). The fresh prefix gets its own Wine
server; module-remote plays the module as COM7 of the stage's prefix, and the
fresh prefix maps its COM7 to the same device (see winetest.py for the rest).
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest
import zipfile
from xml.etree import ElementTree

import pefile

import winetest
from winetest import Form, RemoteModule, WineDesktop, clipped_captions, wait_until
from processes import ProcessSet

PORT = "COM7"
TIMEOUT = 30
DPI = 144

options = None  # set by winetest.main

RT_ICON_GROUP = pefile.RESOURCE_TYPE["RT_GROUP_ICON"]
RT_MANIFEST = pefile.RESOURCE_TYPE["RT_MANIFEST"]
VFT_APP = 1
ASM_V1 = "urn:schemas-microsoft-com:asm.v1"
ASM_V3 = "urn:schemas-microsoft-com:asm.v3"
COMPATIBILITY = "urn:schemas-microsoft-com:compatibility.v1"
SETTINGS_2005 = "http://schemas.microsoft.com/SMI/2005/WindowsSettings"
SETTINGS_2016 = "http://schemas.microsoft.com/SMI/2016/WindowsSettings"
SUPPORTED_OS = {
    "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}": "Windows 7",
    "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}": "Windows 8",
    "{1f676c76-80e1-4239-95bb-83d0f6d0da78}": "Windows 8.1",
    "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}": "Windows 10 and 11",
}


def resources(pe, type_id):
    """{name or id: data} of the resources of one type."""
    found = {}
    for kind in pe.DIRECTORY_ENTRY_RESOURCE.entries:
        if kind.id != type_id:
            continue
        for entry in kind.directory.entries:
            key = str(entry.name) if entry.name is not None else entry.id
            leaf = entry.directory.entries[0].data.struct
            found[key] = pe.get_data(leaf.OffsetToData, leaf.Size)
    return found


def version_strings(pe):
    strings = {}
    for info in getattr(pe, "FileInfo", [[]])[0]:
        if info.Key == b"StringFileInfo":
            for table in info.StringTable:
                strings.update({k.decode(): v.decode() for k, v in table.entries.items()})
    return strings


class Executables(unittest.TestCase):
    """Both programs as Windows reads them before running them."""

    def programs(self):
        for path in (options.program, options.ctl):
            with self.subTest(program=os.path.basename(path)):
                yield os.path.basename(path), pefile.PE(path)

    def test_each_carries_the_manifest(self):
        for _, pe in self.programs():
            manifests = resources(pe, RT_MANIFEST)
            self.assertEqual(list(manifests), [1], "resource 1, the process's own manifest")
            root = ElementTree.fromstring(manifests[1])
            self.assertEqual(root.tag, f"{{{ASM_V1}}}assembly")

            controls = root.find(f"{{{ASM_V1}}}dependency/{{{ASM_V1}}}dependentAssembly/"
                                 f"{{{ASM_V1}}}assemblyIdentity")
            self.assertEqual((controls.get("name"), controls.get("version"),
                              controls.get("publicKeyToken"), controls.get("type")),
                             ("Microsoft.Windows.Common-Controls", "6.0.0.0",
                              "6595b64144ccf1df", "win32"))

            level = root.find(f"{{{ASM_V3}}}trustInfo/{{{ASM_V3}}}security/"
                              f"{{{ASM_V3}}}requestedPrivileges/"
                              f"{{{ASM_V3}}}requestedExecutionLevel")
            self.assertEqual((level.get("level"), level.get("uiAccess")), ("asInvoker", "false"))

            supported = {os_.get("Id") for os_ in root.iterfind(
                f"{{{COMPATIBILITY}}}compatibility/{{{COMPATIBILITY}}}application/"
                f"{{{COMPATIBILITY}}}supportedOS")}
            self.assertEqual(supported, set(SUPPORTED_OS))

            settings = f"{{{ASM_V3}}}application/{{{ASM_V3}}}windowsSettings/"
            self.assertEqual(root.find(f"{settings}{{{SETTINGS_2016}}}dpiAwareness").text,
                             "PerMonitorV2")
            self.assertEqual(root.find(f"{settings}{{{SETTINGS_2005}}}dpiAware").text,
                             "true/pm")

    def test_each_carries_its_version_information(self):
        major, minor, patch = (int(part) for part in options.version.split("."))
        descriptions = set()
        for name, pe in self.programs():
            fixed = pe.VS_FIXEDFILEINFO[0]
            for most, least in ((fixed.FileVersionMS, fixed.FileVersionLS),
                                (fixed.ProductVersionMS, fixed.ProductVersionLS)):
                self.assertEqual((most >> 16, most & 0xFFFF, least >> 16, least & 0xFFFF),
                                 (major, minor, patch, 0))
            self.assertEqual(fixed.FileType, VFT_APP)
            strings = version_strings(pe)
            self.assertEqual(strings.get("ProductName"), "Quenlo Bluetooth Configurator")
            self.assertEqual(strings.get("FileVersion"), options.version)
            self.assertEqual(strings.get("ProductVersion"), options.version)
            self.assertEqual(strings.get("OriginalFilename"), name)
            self.assertRegex(strings.get("LegalCopyright", ""), r"^Copyright \(C\) 20\d\d ")
            self.assertTrue(strings.get("FileDescription"))
            descriptions.add(strings.get("FileDescription"))
        self.assertEqual(len(descriptions), 2, "each program describes itself")

    def test_the_window_program_keeps_its_icon(self):
        pe = pefile.PE(options.program)
        self.assertIn("MAINICON", resources(pe, RT_ICON_GROUP))


class Archive(unittest.TestCase):
    def setUp(self):
        self.folder = f"quenlo-btconfig-{options.version}-win64/"
        self.assertEqual(os.path.basename(options.archive), self.folder[:-1] + ".zip")
        self.archive = zipfile.ZipFile(options.archive)
        self.addCleanup(self.archive.close)

    def test_holds_both_programs_the_licence_and_the_readme_with_windows_line_ends(self):
        files = {info.filename: info for info in self.archive.infolist() if not info.is_dir()}
        self.assertEqual(sorted(files), [self.folder + name for name in (
            "LICENSE.txt", "README.txt", "quenlo-btconfig.exe", "quenlo-btctl.exe")])
        for built in (options.program, options.ctl):
            with open(built, "rb") as program:
                self.assertEqual(self.archive.read(self.folder + os.path.basename(built)),
                                 program.read(), built)

        with open(options.licence, "rb") as licence:
            self.assertEqual(self.archive.read(self.folder + "LICENSE.txt"),
                             licence.read().replace(b"\n", b"\r\n"))
        readme = self.archive.read(self.folder + "README.txt")
        self.assertNotIn(b"\n", readme.replace(b"\r\n", b""), "every line ends in CR LF")
        text = readme.decode("ascii")
        for expected in (options.version, "quenlo-btconfig.exe", "quenlo-btctl",
                         "LICENSE.txt", "(Error: 5)", "(Error: 2)", "General Public License"):
            self.assertIn(expected, text)


class FromTheArchive(unittest.TestCase):
    """The archive unpacked into a new Wine prefix at 144 dpi, as a user's first run."""

    @classmethod
    def setUpClass(cls):
        cls.scratch = tempfile.mkdtemp(prefix="quenlo-release-")
        prefix = os.path.join(cls.scratch, "wine")
        cls.desktop = WineDesktop(options.wine, prefix)
        os.makedirs(prefix)
        cls.addClassCleanup(shutil.rmtree, cls.scratch, ignore_errors=True)
        # Its own server, kept running: the device map's key is volatile.
        subprocess.run(["wineserver", "-p"], env=cls.desktop.wine_env, check=True,
                       timeout=TIMEOUT)
        cls.addClassCleanup(subprocess.run, ["wineserver", "-k"], env=cls.desktop.wine_env,
                            timeout=TIMEOUT)
        # Not into a pipe: the services it starts keep their output open for as long
        # as the server runs.
        subprocess.run(["wineboot", "-i"], env=cls.desktop.wine_env, check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=300)
        cls.desktop.wine("reg", "add", r"HKCU\Control Panel\Desktop", "/v", "LogPixels",
                         "/t", "REG_DWORD", "/d", str(DPI), "/f")
        cls.folder = os.path.join(prefix, "drive_c", "Quenlo")
        with zipfile.ZipFile(options.archive) as archive:
            archive.extractall(cls.folder)
            cls.program = os.path.join(cls.folder, archive.namelist()[0].split("/")[0],
                                       "quenlo-btconfig.exe")

    def setUp(self):
        self.form = Form(scale=DPI / 96)
        self.processes = ProcessSet(options.artifacts)
        self.addCleanup(self.processes.stop_all)
        self.module = RemoteModule(PORT)
        self.addCleanup(self.module.close)
        # The stage's module, reached as COM7 of this prefix too.
        device = os.readlink(os.path.join(os.environ["WINEPREFIX"], "dosdevices", PORT.lower()))
        link = os.path.join(self.desktop.prefix, "dosdevices", PORT.lower())
        if os.path.lexists(link):
            os.remove(link)
        os.symlink(device, link)
        self.addCleanup(os.remove, link)
        self.addCleanup(self.desktop.list_port(PORT))

    def test_runs_scaled_with_its_captions_whole_connects_and_releases_the_port_at_close(self):
        desktop = self.desktop
        program = self.processes.start("release-program", [options.wine, self.program],
                                       env=desktop.wine_env)
        window = desktop.find_window(self.form.title)
        geometry = desktop.geometry(window)
        self.assertEqual((geometry["WIDTH"], geometry["HEIGHT"]), self.form.size)
        mains = [w for w in desktop.windows(options.window_list)
                 if w["title"] == self.form.title]
        # Per-monitor v2 where the system has it; Wine 8 has only the first version.
        v2 = desktop.wine(options.window_list, "--dpi-contexts").split() == ["permonitorv2",
                                                                              "valid"]
        self.assertEqual([w["awareness"] for w in mains],
                         ["permonitorv2" if v2 else "permonitor"])
        time.sleep(0.5)
        self.assertEqual(clipped_captions(self.form, desktop.pixels(geometry)), [])

        desktop.click(window, self.form.centres["ComComboBox1"])
        time.sleep(0.5)
        desktop.keys(*["Down"] * 8, "Return")
        desktop.click(window, self.form.centres["Button1"])
        self.module.wait_host_open(True)
        wait_until(lambda: self.module.received() == b"AT", TIMEOUT, "the probe")
        time.sleep(0.5)
        desktop.screenshot(options.artifacts, "windows-connected-144dpi", geometry)

        desktop.click(window, self.form.centres["Button4"])
        program.wait(timeout=TIMEOUT)
        self.module.wait_host_open(False)


if __name__ == "__main__":
    winetest.main(sys.modules[__name__], ("archive", "version", "program", "ctl", "licence",
                                           "wine", "window-list", "artifacts"))
