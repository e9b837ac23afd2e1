# SPDX-License-Identifier: GPL-3.0-or-later
"""The virtual module program (quenlo-vmodule) as the program's partner on the line.

It is read only through what it prints, as a user would read it: the line
"registered LINK -> DEVICE ..." first, then one line for each open and close of
the port by the host, each command received and each reply sent, bytes outside
printable ASCII shown as \\xNN. SIGUSR1 unplugs it (the device goes away).
"""

import itertools
import os
import re
import signal
import subprocess
import threading

import ui
from processes import wait_until

_names = itertools.count(1)
_RECEIVED = re.compile(r'^received "((?:[^"\\]|\\.)*)"')
_REPLIED = re.compile(r'^replied "((?:[^"\\]|\\.)*)"')


def unescape(shown):
    """The bytes of a quoted text as the module prints it, one character per byte."""
    return re.sub(r'\\x([0-9A-Fa-f]{2})|\\(.)',
                  lambda m: chr(int(m.group(1), 16)) if m.group(1) else m.group(2), shown)


class VirtualModuleProcess:
    def __init__(self, desktop, path, *arguments, command=None, cwd=None,
                 start_limit=ui.TIMEOUT):
        """Starts `path --name NAME arguments...`, or `command` as it stands (a
        command line a user types, which names the module itself)."""
        self.name = f"quenlo-e2e-{os.getpid()}-{next(_names)}"
        self._lines = []
        self._lock = threading.Lock()
        self._processes = desktop.processes
        self._log = open(os.path.join(desktop.processes.log_dir, f"{self.name}.out"), "w")
        self.process = desktop.processes.start(
            self.name, command or [path, "--name", self.name, *arguments], env=desktop.env(),
            stdout=subprocess.PIPE, cwd=cwd)
        self._reader = threading.Thread(target=self._read, daemon=True)
        self._reader.start()
        registered = wait_until(lambda: self._first("registered ") or self._ended(),
                                start_limit, "the module to register its port")
        if registered is True:
            raise AssertionError(f"quenlo-vmodule ended with status {self.process.returncode}")
        # "registered /run/user/<uid>/serial/NAME -> /dev/pts/N (module at 9600 baud)"
        self.port = registered.split()[1]
        self.device = registered.split()[3]

    def _read(self):
        for raw in self.process.stdout:
            line = raw.decode("ascii", "replace").rstrip("\n")
            self._log.write(line + "\n")
            self._log.flush()
            with self._lock:
                self._lines.append(line)

    def _ended(self):
        return self.process.poll() is not None

    def _first(self, prefix):
        return next((line for line in self.lines() if line.startswith(prefix)), None)

    def lines(self):
        with self._lock:
            return list(self._lines)

    # --- what reached the module ---------------------------------------------

    def commands(self):
        """Every command received, as the module split them, one character per byte."""
        return [unescape(m.group(1)) for m in map(_RECEIVED.match, self.lines()) if m]

    def replies(self):
        return [unescape(m.group(1)) for m in map(_REPLIED.match, self.lines()) if m]

    def received(self):
        return "".join(self.commands())

    def wait_commands(self, expected, timeout=ui.TIMEOUT):
        """Waits until the module has received exactly these commands, failing at
        once on any other."""

        def arrived():
            got = self.commands()
            if got != expected[:len(got)]:
                raise AssertionError(f"the module received {got}, expected {expected}")
            return got == expected

        wait_until(arrived, timeout, f"the module to receive {expected}")

    # --- the line ----------------------------------------------------------------

    def _open_states(self):
        return [line.startswith("host opened") for line in self.lines()
                if line.startswith(("host opened", "host closed"))]

    def ever_opened(self):
        return any(self._open_states())

    def host_has_open(self):
        states = self._open_states()
        return bool(states) and states[-1]

    def wait_host_open(self, is_open, timeout=ui.TIMEOUT):
        wait_until(lambda: self.host_has_open() == is_open, timeout,
                   "the host to " + ("open" if is_open else "close") + " the port")

    def hang_up(self):
        """Unplugs the module: the device goes away under the program's feet."""
        self.process.send_signal(signal.SIGUSR1)
        wait_until(lambda: self._first("unplugged") or self._ended(), ui.TIMEOUT,
                   "the module to unplug")

    def stop(self):
        self._processes.stop(self.process)
        self._reader.join(timeout=ui.TIMEOUT)
        self._log.close()
