# SPDX-License-Identifier: GPL-3.0-or-later
"""A newcomer's walk: the README's "Trying it without a module", step by step.

    /usr/bin/python3 tests/e2e/newcomer_walk.py --artifacts DIR

Each step's command is taken from the README and run as it stands, from the root of
the checkout, on a private desktop: the virtual module (step 1), the window (step 2,
built by the command if need be), then the picks and clicks the README describes,
checked against what it says the module prints and the window shows. A step whose
command or text no longer matches the program fails the walk, naming the step.
"""

import argparse
import os
import re
import signal
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import config  # noqa: E402
import ui  # noqa: E402
from desktop import Desktop  # noqa: E402
from form import Form  # noqa: E402
from harness import ProgramTest  # noqa: E402
from processes import wait_until  # noqa: E402
from program import Program  # noqa: E402
from vmodule import VirtualModuleProcess  # noqa: E402

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
SECTION = "Trying it without a module"
BUILD_LIMIT = 1800  # seconds: a step's command may build the program first


def readme_steps():
    """The numbered steps of the README's section, by number."""
    with open(os.path.join(ROOT, "README.md"), encoding="utf-8") as readme:
        text = readme.read()
    found = re.search(rf"^## {re.escape(SECTION)}\n(.*?)(?=^## )", text, re.M | re.S)
    if not found:
        raise AssertionError(f"the README has no section {SECTION!r}")
    steps = re.findall(r"^(\d+)\. (.*?)(?=^\d+\. |\Z)", found.group(1), re.M | re.S)
    return {int(number): " ".join(body.split()) for number, body in steps}


def quoted(step, marker="`"):
    """The spans of a step between two markers (backticks or **)."""
    return re.findall(rf"{re.escape(marker)}(.+?){re.escape(marker)}", step)


def after(step, words):
    """The step's text from `words` on, up to the end of that sentence or clause."""
    found = re.search(rf"{re.escape(words)}(.*?)(?:;|\.(?:\s|$)|$)", step)
    if not found:
        raise AssertionError(f"the README's step no longer says {words!r}: {step!r}")
    return found.group(1)


class NewcomerWalk(ProgramTest):
    def setUp(self):
        super().setUp()
        self.steps = readme_steps()

    def step(self, number):
        self.assertIn(number, self.steps, f"the README has a step {number}")
        return self.steps[number]

    def wait_module_prints(self, lines, what):
        for line in lines:
            wait_until(lambda: any(seen.startswith(line) for seen in self.module.lines()),
                       ui.TIMEOUT, f"the module to print {line!r} ({what})")

    def test_trying_it_without_a_module(self):
        # 1. The virtual module, started as the README says.
        step = self.step(1)
        command = next((c for c in quoted(step) if c.startswith("scripts/")), None)
        self.assertIsNotNone(command, f"step 1 names a command: {step!r}")
        self.module = VirtualModuleProcess(self.desktop, None, command=command.split(),
                                           cwd=ROOT, start_limit=BUILD_LIMIT)
        self.addCleanup(self.module.stop)
        printed = next(c for c in quoted(step) if c.startswith("registered "))
        runtime = self.desktop.settings["XDG_RUNTIME_DIR"]
        pattern = re.escape(printed).replace(re.escape("/run/user/<uid>"), re.escape(runtime))
        pattern = re.sub(r"/dev/pts/\d+", r"/dev/pts/\\d+", pattern)
        registered = self.module.lines()[0]
        self.assertRegex(registered, f"^{pattern}$", "step 1: what the module prints")

        # 2. The configurator, started by the README's command.
        step = self.step(2)
        command = quoted(step)[0]
        self.program = Program(self.desktop, os.path.join(ROOT, command), self.input,
                               start_limit=BUILD_LIMIT, cwd=ROOT)
        self.addCleanup(self.program.stop)
        self.form = form = Form(self.program.window)

        # 3. The port it printed in the upper list of the group the README names.
        step = self.step(3)
        group = re.search(r'Under "([^"]+)"', step)
        self.assertIsNotNone(group, f"step 3 names the group: {step!r}")
        self.assertEqual(ui.name(form.GroupBox1), group.group(1), "step 3: the group's title")
        self.assertIn("upper list", step)
        self.pick(form.ComComboBox1, self.module.port)
        rate = re.search(r"leave the rate at (\d+)", step)
        self.assertIsNotNone(rate, f"step 3 says which rate: {step!r}")
        self.assertEqual(form.combo_text(form.ComComboBox2), rate.group(1),
                         "step 3: the rate the window starts with")

        # 4. Connect: what the module prints, what the answer box and the button show.
        step = self.step(4)
        self.assertEqual(quoted(step, "**")[0], ui.name(form.Button1), "step 4: the button")
        self.click(form.Button1)
        self.wait_module_prints(quoted(after(step, "The module prints")), "step 4")
        box = re.search(r'the "([^"]+)" box shows `([^`]+)`', step)
        self.assertIsNotNone(box, f"step 4 says what the answer box shows: {step!r}")
        self.assertEqual(ui.name(form.GroupBox3), box.group(1), "step 4: the answer box's group")
        self.wait_memo_lines([box.group(2)])
        self.wait_caption(form.Button1, quoted(after(step, "the button reads"), "**")[0])
        shown = [box.group(2)]

        # 5. A name, set with its button: the command the module gets and its reply.
        step = self.step(5)
        name = re.search(r"\(say `([^`]+)`\)", step)
        self.assertIsNotNone(name, f"step 5 gives a name to type: {step!r}")
        self.replace_text(form.Edit1, name.group(1))
        self.assertEqual(quoted(step, "**")[0], ui.name(form.Button2), "step 5: the button")
        self.click(form.Button2)
        said = after(step, "the module prints").split("its reply")[0]
        self.wait_module_prints(quoted(said), "step 5")
        reply = quoted(after(step, "its reply"))
        self.assertTrue(reply, f"step 5 says which reply shows: {step!r}")
        self.wait_memo_lines(shown + reply)

        # 6. Close releases the port; Ctrl+C stops the module.
        step = self.step(6)
        self.assertEqual(quoted(step, "**")[0], ui.name(form.Button4), "step 6: the button")
        self.click(form.Button4)
        self.wait_module_prints(quoted(after(step, "the module prints")), "step 6")
        self.program.wait_exit()
        self.assertIn("Ctrl+C", step)
        self.module.process.send_signal(signal.SIGINT)
        wait_until(lambda: self.module.process.poll() is not None, ui.TIMEOUT,
                   "the module to end at Ctrl+C")
        self.assertEqual(self.module.process.returncode, 0, "step 6: the module's exit status")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--artifacts", required=True)
    args = parser.parse_args()
    log_dir = os.path.join(os.path.abspath(args.artifacts), "logs")
    os.makedirs(log_dir, exist_ok=True)
    config.artifacts = args.artifacts
    desktop = Desktop(log_dir)
    # A desktop session's runtime folder, of the walk's own: the module's link
    # ("demo", as the README names it) can meet no other.
    runtime = os.path.join(desktop.dir, "runtime")
    os.mkdir(runtime, 0o700)
    desktop.settings["XDG_RUNTIME_DIR"] = runtime
    try:
        desktop.start()
        config.desktop = desktop
        ui.connect_accessibility(desktop)
        suite = unittest.defaultTestLoader.loadTestsFromTestCase(NewcomerWalk)
        result = unittest.TextTestRunner(stream=sys.stdout, verbosity=2).run(suite)
    finally:
        desktop.stop()
    return 0 if result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
