# SPDX-License-Identifier: GPL-3.0-or-later
"""What one run works with; set by run.py before any scenario starts."""

program = None    # path of quenlo-btconfig
vmodule = None    # path of quenlo-vmodule
artifacts = None  # folder for screenshots and logs
desktop = None    # the run's Desktop
