# SPDX-License-Identifier: GPL-3.0-or-later
"""The private desktop (private-desktop, beside this file) for a Python test.

    with PrivateDesktop(accessibility=True) as desktop:
        subprocess.run(program, env={..., **desktop.environment})

It goes on stop(), and with this process however that ends: the starter ends
everything when its standard input, a pipe only this process holds, closes. What
the starter says (why it didn't start, a piece that ended) goes to our standard error.
"""

import os
import select
import subprocess
import time

STARTER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "private-desktop")
# Upper bounds against a starter that hangs; its own time-out for each piece comes
# first and names the piece.
READY_TIMEOUT = 150.0
END_TIMEOUT = 60.0


class PrivateDesktop:
    def __init__(self, accessibility=False, log_dir=None):
        """log_dir keeps the output of the X server and the buses."""
        self._arguments = [STARTER] + (["--accessibility"] if accessibility else []) \
            + (["--log-dir", log_dir] if log_dir is not None else [])
        self._process = None
        self._ended = None      # how the starter ended, once it has
        self.environment = {}   # NAME=value settings that put a program on the desktop
        self.x_server_pid = None

    @property
    def display(self):
        return self.environment["DISPLAY"]

    def start(self):
        self._process = subprocess.Popen(self._arguments, stdin=subprocess.PIPE,
                                         stdout=subprocess.PIPE)
        try:
            told = self._read_environment()
        except BaseException:
            self.stop()
            raise
        if told is None:
            self.stop()
            raise RuntimeError(f"the private desktop did not start ({self._ended}); "
                               "private-desktop said why on standard error")
        self.x_server_pid = int(told.pop("X_SERVER_PID"))
        self.environment = told
        return self

    def _read_environment(self):
        """NAME=value lines up to the empty one; None if the starter ended before it."""
        told, data = {}, b""
        fd = self._process.stdout.fileno()
        deadline = time.monotonic() + READY_TIMEOUT
        while True:
            while b"\n" not in data:
                left = deadline - time.monotonic()
                if left <= 0 or not select.select([fd], [], [], left)[0]:
                    raise RuntimeError(f"private-desktop told nothing in {READY_TIMEOUT:g} s")
                chunk = os.read(fd, 4096)
                if not chunk:
                    return None
                data += chunk
            line, data = data.split(b"\n", 1)
            if not line:
                return told
            name, value = line.decode().split("=", 1)
            told[name] = value

    def stop(self):
        """Takes the desktop down and waits until it is gone."""
        if self._process is None:
            return
        self._process.stdin.close()
        try:
            self._process.wait(timeout=END_TIMEOUT)
        except subprocess.TimeoutExpired:
            self._process.kill()
            self._process.wait()
        self._process.stdout.close()
        status = self._process.returncode
        self._ended = f"killed by signal {-status}" if status < 0 else f"exit status {status}"
        self._process = None

    def __enter__(self):
        return self.start()

    def __exit__(self, *exception):
        self.stop()
