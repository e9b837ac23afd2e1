# SPDX-License-Identifier: GPL-3.0-or-later
"""Accessibility events as a screen reader receives them.

A screen reader learns of what changes (a control taking the focus, text coming
into a box, a window coming up) from events on the accessibility bus, not by
reading the tree. The program's bridge sends only the kinds somebody listens to,
and asks which when a listener comes, so a recorder is started before the program.
Events reach this process only while its main loop runs: every wait here runs it.
"""

import time

from gi.repository import Atspi, GLib

from processes import wait_until


class Event:
    """One event with what a screen reader reads of its source at that moment
    (a box may be gone by the time the test looks)."""

    def __init__(self, event):
        self.type = event.type
        self.data = event.any_data if isinstance(event.any_data, str) else None
        self.role = self.name = self.description = None
        try:
            self.role = event.source.get_role_name()
            self.name = event.source.get_name()
            self.description = event.source.get_description()
        except GLib.Error:
            pass

    def __repr__(self):
        return f"{self.type}({self.role!r} {self.name!r}, {self.data!r})"


class Recorder:
    def __init__(self, *kinds):
        self._seen = []
        self._listener = Atspi.EventListener.new(self._seen_one)
        self._kinds = kinds
        for kind in kinds:
            self._listener.register(kind)

    def _seen_one(self, event):
        self._seen.append(Event(event))

    def stop(self):
        for kind in self._kinds:
            self._listener.deregister(kind)

    def pump(self):
        context = GLib.MainContext.default()
        while context.iteration(False):
            pass

    def settle(self, seconds=0.3):
        """Lets events already on their way arrive."""
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            self.pump()
            time.sleep(0.02)

    def seen(self, kind=None):
        self.pump()
        return [e for e in self._seen if kind is None or e.type.startswith(kind)]

    def clear(self):
        self.pump()
        self._seen.clear()

    def wait_for(self, condition, timeout, what):
        """Waits until condition(events) returns a true value, which is returned."""
        return wait_until(lambda: condition(self.seen()), timeout,
                          f"{what} (events so far: {self.seen()})")
