# SPDX-License-Identifier: GPL-3.0-or-later
"""private-desktop: its pieces work while it runs, and nothing of it is left after
any way it can end; a piece that can't start is named with what it printed.

Each run gets a scratch folder of its own as TMPDIR: the desktop's own folder is
made there, and every piece carries the path in its environment, so what is left
of a run shows as a file in that folder or a process whose environment names it.
"""

import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
STARTER = os.path.join(HERE, "private-desktop")
TIMEOUT = 60  # seconds; an upper bound against hangs, never a speed target


def alive(pid):
    try:
        with open(f"/proc/{pid}/stat", "rb") as stat:
            return stat.read().rsplit(b")", 1)[1].split()[0] != b"Z"
    except OSError:
        return False


def processes_naming(text):
    """Live processes other than this one whose environment holds `text`."""
    found = []
    for entry in os.listdir("/proc"):
        if entry.isdigit() and int(entry) != os.getpid() and alive(entry):
            try:
                with open(f"/proc/{entry}/environ", "rb") as environ:
                    if text.encode() in environ.read():
                        found.append(int(entry))
            except OSError:
                pass
    return found


def wait_for(condition, what):
    deadline = time.monotonic() + TIMEOUT
    while not condition():
        if time.monotonic() > deadline:
            raise AssertionError(f"timed out after {TIMEOUT} s waiting for {what}")
        time.sleep(0.05)


def read_environment(stream):
    told = {}
    for line in stream:
        line = line.decode().rstrip("\n")
        if not line:
            return told
        name, value = line.split("=", 1)
        told[name] = value
    raise AssertionError(f"private-desktop ended before it was ready (it told {told})")


class Socket:
    """A socket file as it was while the desktop ran. Once the desktop is gone the
    path may hold another's socket (tests run side by side), never this one."""

    def __init__(self, path):
        self.path = path
        self.identity = self._identity()
        assert self.identity is not None, f"{self.path} is not there"

    def _identity(self):
        try:
            status = os.stat(self.path)
        except FileNotFoundError:
            return None
        return status.st_dev, status.st_ino

    def left(self):
        return self._identity() == self.identity


def x_socket(told):
    return Socket(f"/tmp/.X11-unix/X{told['DISPLAY'][1:]}")


def answers(command, env):
    return subprocess.run(command, env=env, capture_output=True, timeout=TIMEOUT).returncode == 0


class Run(unittest.TestCase):
    def setUp(self):
        self.scratch = tempfile.mkdtemp(prefix="quenlo-desktop-test-")
        self.addCleanup(shutil.rmtree, self.scratch, ignore_errors=True)
        self.tmp = os.path.join(self.scratch, "tmp")
        os.mkdir(self.tmp)

    def env(self, path=None):
        return {"PATH": path or "/usr/bin:/bin", "TMPDIR": self.tmp, "LANG": "C.UTF-8"}

    def start(self, *arguments, path=None):
        starter = subprocess.Popen([STARTER, *arguments], env=self.env(path),
                                   stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                   stderr=subprocess.PIPE)
        self.addCleanup(self.end_for_sure, starter)
        return starter

    @staticmethod
    def end_for_sure(process):
        if process.poll() is None:
            process.kill()
        process.wait()
        for stream in (process.stdin, process.stdout, process.stderr):
            if stream is not None:
                stream.close()

    def assert_nothing_left(self, x_socket=None, folder=True):
        wait_for(lambda: not processes_naming(self.tmp), "the desktop's processes to end")
        if folder:
            self.assertEqual(os.listdir(self.tmp), [], "the desktop's folder was left")
        if x_socket is not None:
            self.assertFalse(x_socket.left(), f"{x_socket.path} was left")


class WhileItRuns(Run):
    def test_every_piece_answers_and_nothing_is_left_however_it_ends(self):
        ways = {
            "its input closes": lambda starter: starter.stdin.close(),
            "SIGTERM": lambda starter: starter.send_signal(signal.SIGTERM),
            "SIGINT": lambda starter: starter.send_signal(signal.SIGINT),
            "SIGHUP": lambda starter: starter.send_signal(signal.SIGHUP),
            # The pieces die with it, and the X server takes its socket along; only
            # its folder is left.
            "SIGKILL": lambda starter: starter.send_signal(signal.SIGKILL),
        }
        for way, end in ways.items():
            with self.subTest(way=way):
                starter = self.start("--accessibility")
                told = read_environment(starter.stdout)
                self.assertEqual(set(told), {"DISPLAY", "X_SERVER_PID", "DBUS_SESSION_BUS_ADDRESS",
                                             "ACCESSIBILITY_BUS_ADDRESS"})
                env = dict(self.env(), **told)
                geometry = subprocess.run(["xdotool", "getdisplaygeometry"], env=env,
                                          capture_output=True, text=True, timeout=TIMEOUT)
                self.assertEqual(geometry.stdout.split(), ["1024", "768"], geometry.stderr)
                self.assertTrue(answers(["dbus-send", f"--bus={told['ACCESSIBILITY_BUS_ADDRESS']}",
                                         "--print-reply", "--dest=org.freedesktop.DBus",
                                         "/org/freedesktop/DBus", "org.freedesktop.DBus.GetId"],
                                        env))
                # Where programs look it up, as on a user's desktop.
                published = subprocess.run(
                    ["dbus-send", "--session", "--print-reply=literal", "--dest=org.a11y.Bus",
                     "/org/a11y/bus", "org.a11y.Bus.GetAddress"], env=env, capture_output=True,
                    text=True, timeout=TIMEOUT)
                self.assertEqual(published.stdout.strip(), told["ACCESSIBILITY_BUS_ADDRESS"])
                socket = x_socket(told)
                self.assertTrue(processes_naming(self.tmp))
                end(starter)
                self.assertEqual(starter.wait(timeout=TIMEOUT),
                                 -signal.SIGKILL if way == "SIGKILL" else 0)
                # The display itself may be another's by now: tests run side by side.
                wait_for(lambda: not alive(told["X_SERVER_PID"]), "the X server to end")
                self.assert_nothing_left(socket, folder=way != "SIGKILL")
                shutil.rmtree(self.tmp)
                os.mkdir(self.tmp)

    def test_the_desktop_goes_with_a_caller_that_is_killed(self):
        # The caller holds the starter's input; the kernel closes it when the
        # caller dies.
        caller = subprocess.Popen(
            [sys.executable, "-c",
             "import subprocess, sys, time\n"
             f"starter = subprocess.Popen([{STARTER!r}], stdin=subprocess.PIPE,"
             " stdout=subprocess.PIPE)\n"
             "for line in starter.stdout:\n"
             "    sys.stdout.write(line.decode())\n"
             "    if line == b'\\n':\n"
             "        break\n"
             "sys.stdout.flush()\n"
             "time.sleep(600)\n"],
            env=self.env(), stdout=subprocess.PIPE)
        self.addCleanup(self.end_for_sure, caller)
        socket = x_socket(read_environment(caller.stdout))
        caller.kill()
        caller.wait()
        self.assert_nothing_left(socket)

    def test_a_killed_x_server_takes_the_desktop_down_and_its_socket_away(self):
        starter = self.start()
        told = read_environment(starter.stdout)
        socket = x_socket(told)
        os.kill(int(told["X_SERVER_PID"]), signal.SIGKILL)
        self.assertEqual(starter.wait(timeout=TIMEOUT), 1)
        self.assertIn("Xvfb ended by itself (killed by SIGKILL)", starter.stderr.read().decode())
        self.assert_nothing_left(socket)


class WhenAPieceCannotStart(Run):
    """Stand-ins for the X server show what the starter says when it fails."""

    def stand_in(self, name, script):
        """A folder for PATH with `script` as the program `name`."""
        folder = tempfile.mkdtemp(dir=self.scratch)
        path = os.path.join(folder, name)
        with open(path, "w") as f:
            f.write("#!/bin/sh\n" + script)
        os.chmod(path, 0o755)
        return folder

    def only(self, *programs):
        """A folder for PATH with just these of the machine's programs."""
        folder = tempfile.mkdtemp(dir=self.scratch)
        for program in programs:
            os.symlink(shutil.which(program), os.path.join(folder, program))
        return folder

    def test_the_message_names_the_program_and_what_it_printed(self):
        cases = {
            "no X server": (self.only(), [],
                            "Xvfb could not be started: No such file or directory "
                            "(package xvfb)"),
            "an X server that fails": (
                self.stand_in("Xvfb", "echo '(EE) Cannot establish any listening sockets'\n"
                                      "exit 1\n"), [],
                "Xvfb ended before it told its display number (exit status 1); it printed:\n"
                "  (EE) Cannot establish any listening sockets"),
            "an X server that never tells its display": (
                self.stand_in("Xvfb", "echo 'Initializing...'\nexec /bin/sleep 600\n"),
                ["--timeout", "1"],
                "Xvfb did not tell its display number in time; it printed:\n"
                "  Initializing..."),
            # The X server is up by then and must go too.
            "no session bus": (self.only("Xvfb"), [],
                               "dbus-daemon could not be started: No such file or directory "
                               "(package dbus-daemon)"),
        }
        for case, (path, arguments, message) in cases.items():
            with self.subTest(case=case):
                starter = self.start(*arguments, path=path)
                # Its input stays open: a closed one would be the caller gone.
                self.assertEqual(starter.wait(timeout=TIMEOUT), 1)
                self.assertEqual(starter.stdout.read(), b"")
                self.assertEqual(starter.stderr.read().decode(), f"private-desktop: {message}\n")
                self.assert_nothing_left()


if __name__ == "__main__":
    unittest.main(verbosity=2)
