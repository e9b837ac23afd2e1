# SPDX-License-Identifier: GPL-3.0-or-later
"""Child processes of one test run, each ended for sure when the run ends.

Every process starts in a session of its own, so a whole tree (a bus daemon and
the services it activates, the program and the threads it forks) can be ended
by its group; descendants that left the group are found through /proc.
"""

import ctypes
import os
import signal
import subprocess
import time

_PR_SET_PDEATHSIG = 1
_libc = ctypes.CDLL(None, use_errno=True)


def _die_with_parent():
    # Should the test runner itself be killed, its children go with it; by
    # SIGTERM, so the virtual module still takes its port link away.
    _libc.prctl(_PR_SET_PDEATHSIG, signal.SIGTERM)


def wait_until(condition, timeout, what, interval=0.05):
    """Polls condition() until it returns a true value, which is returned.

    The time-out is an upper bound against hangs, never a speed requirement;
    on expiry the failure names what was awaited and the last value seen.
    """
    deadline = time.monotonic() + timeout
    last = None
    while True:
        last = condition()
        if last:
            return last
        if time.monotonic() >= deadline:
            raise AssertionError(f"timed out after {timeout:g} s waiting for {what} "
                                 f"(last seen: {last!r})")
        time.sleep(interval)


def _children_by_parent():
    children = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat", "rb") as stat:
                fields = stat.read().rsplit(b")", 1)[1].split()
        except OSError:
            continue
        children.setdefault(int(fields[1]), []).append(int(entry))
    return children


def descendants(pid):
    children = _children_by_parent()
    found, todo = [], [pid]
    while todo:
        for child in children.get(todo.pop(), []):
            found.append(child)
            todo.append(child)
    return found


def _signal(pids, sig):
    for pid in pids:
        try:
            os.kill(pid, sig)
        except ProcessLookupError:
            pass


class ProcessSet:
    """The processes one test run started, ended in reverse order of start."""

    def __init__(self, log_dir):
        self.log_dir = log_dir
        self._started = []  # (name, Popen)

    def start(self, name, argv, env, pass_fds=(), stdout=None, die_with_runner=True, cwd=None):
        """Starts argv; stderr (and stdout unless given) go to <log_dir>/<name>.log.

        die_with_runner=False is for a process that ends by itself when another
        one goes, and must be let do so to take its own children with it."""
        log = open(os.path.join(self.log_dir, f"{name}.log"), "ab")
        process = subprocess.Popen(argv, env=env, stdin=subprocess.DEVNULL,
                                   stdout=stdout if stdout is not None else log,
                                   stderr=log, pass_fds=pass_fds, start_new_session=True, cwd=cwd,
                                   preexec_fn=_die_with_parent if die_with_runner else None)
        log.close()
        self._started.append((name, process))
        return process

    def stop(self, process, grace=5.0):
        """SIGTERM to the process, its group and its descendants; SIGKILL after grace."""
        if process.poll() is None:
            tree = descendants(process.pid)
            _signal([process.pid] + tree, signal.SIGTERM)
            try:
                process.wait(timeout=grace)
            except subprocess.TimeoutExpired:
                pass
            self.kill(process, tree)
        else:
            self.kill(process, [])
        self._forget(process)

    def kill(self, process, tree):
        tree = tree + descendants(process.pid) if process.poll() is None else tree
        try:
            os.killpg(process.pid, signal.SIGKILL)
        except (ProcessLookupError, PermissionError):
            pass
        _signal([process.pid] + tree, signal.SIGKILL)
        try:
            process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            pass

    def _forget(self, process):
        self._started = [(n, p) for n, p in self._started if p is not process]

    def stop_all(self):
        for _, process in reversed(list(self._started)):
            self.stop(process)
