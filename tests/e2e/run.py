# SPDX-License-Identifier: GPL-3.0-or-later
"""Runs end-to-end scenarios of quenlo-btconfig on a private desktop.

    /usr/bin/python3 run.py --program PATH --vmodule PATH --artifacts DIR MODULE...

Each MODULE (test_startup, ...) is a file of unittest scenarios beside this one.
The exit status is 0 only when every scenario passed.
"""

import argparse
import os
import shutil
import signal
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import config  # noqa: E402
import ui  # noqa: E402
from desktop import Desktop  # noqa: E402

SCENARIO_LIMIT = 180  # seconds for one scenario, against hangs only


class _Watchdog(unittest.TextTestResult):
    """Ends a scenario that hangs, so its cleanups still run."""

    def startTest(self, test):
        signal.alarm(SCENARIO_LIMIT)
        super().startTest(test)

    def stopTest(self, test):
        signal.alarm(0)
        super().stopTest(test)


def _hang(signum, frame):
    raise TimeoutError(f"the scenario took more than {SCENARIO_LIMIT} s")


def _terminated(signum, frame):
    # unittest lets only KeyboardInterrupt end the whole run; every process
    # started is then ended by the desktop's stop below.
    raise KeyboardInterrupt(f"ended by signal {signum}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--vmodule", required=True)
    parser.add_argument("--artifacts", required=True)
    parser.add_argument("modules", nargs="+")
    args = parser.parse_args()

    os.makedirs(args.artifacts, exist_ok=True)
    config.program, config.vmodule = args.program, args.vmodule
    config.artifacts = args.artifacts
    signal.signal(signal.SIGALRM, _hang)
    signal.signal(signal.SIGTERM, _terminated)
    signal.signal(signal.SIGHUP, _terminated)

    suite = unittest.defaultTestLoader.loadTestsFromNames(args.modules)
    log_dir = os.path.join(args.artifacts, "logs", "-".join(args.modules))
    shutil.rmtree(log_dir, ignore_errors=True)  # each run's logs alone
    os.makedirs(log_dir)
    desktop = Desktop(log_dir)
    try:
        desktop.start()
        config.desktop = desktop
        ui.connect_accessibility(desktop)
        runner = unittest.TextTestRunner(stream=sys.stdout, verbosity=2, resultclass=_Watchdog)
        result = runner.run(suite)
    finally:
        desktop.stop()
    return 0 if result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
