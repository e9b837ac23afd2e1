# SPDX-License-Identifier: GPL-3.0-or-later
"""Ended from outside while connected (Ctrl+C, kill, a closed terminal): the program
closes the port, quits with status 0 and leaves the port free for the next user."""

import fcntl
import os
import signal
import struct
import subprocess
import sys

from harness import ProgramTest

_TIOCGEXCL = 0x80045440  # _IOR('T', 0x40, int): the tty's exclusive mode
NOBODY = 65534
_OPEN_AND_CLOSE = ("import os, sys; "
                   "os.close(os.open(sys.argv[1], os.O_RDWR | os.O_NOCTTY | os.O_NONBLOCK))")


class EndedFromOutside(ProgramTest):
    def setUp(self):
        super().setUp()
        self.start_connected()

    def end_by(self, sig):
        self.program.process.send_signal(sig)
        self.module.wait_host_open(False)
        self.assertEqual(self.program.wait_exit(), 0, "the program did not quit normally")
        self.assert_port_free()

    def assert_port_free(self):
        device = self.module.device
        try:
            fd = os.open(device, os.O_RDWR | os.O_NOCTTY | os.O_NONBLOCK)
        except OSError as error:
            self.fail(f"the port can't be opened again: {error}")
        try:
            exclusive = struct.unpack("i", fcntl.ioctl(fd, _TIOCGEXCL, bytes(4)))[0]
        finally:
            os.close(fd)
        self.assertEqual(exclusive, 0, "the port was left in exclusive mode")
        if os.geteuid() != 0:
            return
        # Root is never refused by the exclusive mode; a user who is not root is.
        os.chown(device, NOBODY, NOBODY)
        opened = subprocess.run([sys.executable, "-c", _OPEN_AND_CLOSE, device], user=NOBODY,
                                group=NOBODY, extra_groups=[], capture_output=True, text=True,
                                timeout=30)
        self.assertEqual(opened.returncode, 0,
                         f"a user who is not root can't open the port: {opened.stderr}")

    def test_sigterm(self):
        self.end_by(signal.SIGTERM)

    def test_sigint_as_from_ctrl_c(self):
        self.end_by(signal.SIGINT)

    def test_sighup_as_from_a_closed_terminal(self):
        self.end_by(signal.SIGHUP)

    def test_sigterm_while_a_box_is_open(self):
        self.click(self.form.Button5)
        self.program.wait_for_dialog()
        self.end_by(signal.SIGTERM)
