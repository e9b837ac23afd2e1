# SPDX-License-Identifier: GPL-3.0-or-later
"""A private desktop for one test run: an X server, a D-Bus session and the AT-SPI
bus (the project's private desktop, tests/support/desktop), a home of its own, and
the processes the run starts on it.

Nothing is shared with the machine's own session, so parallel runs cannot see each
other.
"""

import os
import shutil
import sys
import tempfile

from processes import ProcessSet

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support",
                                "desktop"))
from private_desktop import PrivateDesktop  # noqa: E402

SCREEN = (1024, 768)  # the private desktop's screen


class Desktop:
    def __init__(self, log_dir):
        self.dir = tempfile.mkdtemp(prefix="quenlo-e2e-")
        self.processes = ProcessSet(log_dir)
        self._desktop = PrivateDesktop(accessibility=True, log_dir=log_dir)
        self.display = None
        self.session_bus = None
        self.home = os.path.join(self.dir, "home")
        os.mkdir(self.home)
        self.settings = {}  # what every program started on the desktop is given besides

    def env(self, **extra):
        """A clean environment: nothing of the caller's desktop leaks in."""
        env = {
            "PATH": "/usr/local/bin:/usr/bin:/bin",
            "HOME": self.home,
            "LANG": "C.UTF-8",
        }
        env.update(self._desktop.environment)
        env.update(self.settings)
        env.update(extra)
        return env

    def start(self):
        try:
            self._desktop.start()
        except BaseException:
            self.stop()
            raise
        self.display = self._desktop.display
        self.session_bus = self._desktop.environment["DBUS_SESSION_BUS_ADDRESS"]

    def stop(self):
        self.processes.stop_all()
        self._desktop.stop()
        shutil.rmtree(self.dir, ignore_errors=True)
