# SPDX-License-Identifier: GPL-3.0-or-later
"""A private desktop for one test run: Xvfb, a D-Bus session and the AT-SPI bus.

Nothing is shared with the machine's own session: the X display is picked by
the server (-displayfd), the session bus is our own daemon, and the
accessibility bus is launched on it, so parallel runs cannot see each other.
"""

import os
import select
import shutil
import tempfile

from processes import ProcessSet, wait_until

AT_SPI_BUS_LAUNCHER = "/usr/libexec/at-spi-bus-launcher"
SCREEN = (1024, 768)


def _read_line_from(fd, timeout, what):
    data = b""
    while not data.endswith(b"\n"):
        ready, _, _ = select.select([fd], [], [], timeout)
        if not ready:
            raise AssertionError(f"timed out after {timeout} s waiting for {what}")
        chunk = os.read(fd, 4096)
        if not chunk:
            raise AssertionError(f"{what}: the process ended before telling it")
        data += chunk
    return data.decode().strip()


class Desktop:
    def __init__(self, log_dir):
        self.dir = tempfile.mkdtemp(prefix="quenlo-e2e-")
        self.processes = ProcessSet(log_dir)
        self.display = None
        self.session_bus = None
        self.home = os.path.join(self.dir, "home")
        os.mkdir(self.home)

    def env(self, **extra):
        """A clean environment: nothing of the caller's desktop leaks in."""
        env = {
            "PATH": "/usr/local/bin:/usr/bin:/bin",
            "HOME": self.home,
            "LANG": "C.UTF-8",
            "DISPLAY": self.display,
            "DBUS_SESSION_BUS_ADDRESS": self.session_bus,
        }
        env.update(extra)
        return env

    def start(self):
        try:
            self._start_x()
            self._start_session_bus()
            self._start_accessibility_bus()
        except BaseException:
            self.stop()
            raise

    def _start_x(self):
        read_end, write_end = os.pipe()
        try:
            self.processes.start("xvfb", [
                "Xvfb", "-displayfd", str(write_end), "-screen", "0",
                f"{SCREEN[0]}x{SCREEN[1]}x24", "-dpi", "96", "-nolisten", "tcp",
                "-noreset"], env={"PATH": "/usr/bin:/bin"}, pass_fds=(write_end,))
            os.close(write_end)
            write_end = None
            self.display = ":" + _read_line_from(read_end, 30, "Xvfb's display number")
        finally:
            os.close(read_end)
            if write_end is not None:
                os.close(write_end)

    def _start_session_bus(self):
        read_end, write_end = os.pipe()
        try:
            self.processes.start("dbus-session", [
                "dbus-daemon", "--session", "--nofork", "--nopidfile",
                f"--print-address={write_end}"], env=self.env(DBUS_SESSION_BUS_ADDRESS=""),
                pass_fds=(write_end,))
            os.close(write_end)
            write_end = None
            self.session_bus = _read_line_from(read_end, 30, "the session bus address")
        finally:
            os.close(read_end)
            if write_end is not None:
                os.close(write_end)

    def _start_accessibility_bus(self):
        # The launcher ends its own bus daemon when it leaves, and leaves when
        # the session bus goes: so it is not killed with the runner but left to
        # follow the session bus, or its daemon would outlive a killed run.
        self.processes.start("at-spi-bus", [
            AT_SPI_BUS_LAUNCHER, "--launch-immediately", "--a11y=1"], env=self.env(),
            die_with_runner=False)
        # The launcher publishes the bus on the session bus and on the X root
        # window; clients (Qt and Atspi alike) look it up there.
        wait_until(self._accessibility_bus_address, 30, "the accessibility bus")

    def _accessibility_bus_address(self):
        from gi.repository import Gio, GLib
        try:
            connection = Gio.DBusConnection.new_for_address_sync(
                self.session_bus, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT
                | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION, None, None)
            try:
                reply = connection.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus",
                                             "GetAddress", None, GLib.VariantType("(s)"),
                                             Gio.DBusCallFlags.NO_AUTO_START, 2000, None)
            finally:
                connection.close_sync(None)
            return reply.unpack()[0]
        except GLib.Error:
            return None

    def stop(self):
        self.processes.stop_all()
        shutil.rmtree(self.dir, ignore_errors=True)
