# SPDX-License-Identifier: GPL-3.0-or-later
"""Pictures of the private screen: PNG files for people, pixels for checks."""

import os
import subprocess

import config
import ui


def screenshot(name, rect):
    """Saves the screen inside rect as <artifacts>/screenshots/<name>.png."""
    folder = os.path.join(config.artifacts, "screenshots")
    os.makedirs(folder, exist_ok=True)
    path = os.path.join(folder, f"{name}.png")
    _grab(rect, path)
    return path


def pixels(rect):
    """The screen inside rect as rows of (r, g, b), read from a binary PPM."""
    data = _grab(rect, "ppm:-", "-depth", "8")
    # "P6 <width> <height> <maxval>" and one whitespace, then the raster.
    width, height = (int(token) for token in data.split(None, 4)[1:3])
    raster = data[-width * height * 3:]
    return [[tuple(raster[(y * width + x) * 3:(y * width + x) * 3 + 3]) for x in range(width)]
            for y in range(height)]


def _grab(rect, target, *options):
    crop = f"{rect.width}x{rect.height}+{rect.x}+{rect.y}"
    result = subprocess.run(
        ["import", "-window", "root", "-crop", crop, "+repage", *options, target],
        env={"PATH": "/usr/bin:/bin", "DISPLAY": config.desktop.display}, capture_output=True,
        check=True, timeout=ui.TIMEOUT)
    return result.stdout


def colour_counts(rows):
    """How many pixels are a strong blue and how many a strong red: the information
    icon's mark is blue, the error icon's red (the window's own blues are dark)."""
    blue = red = 0
    for row in rows:
        for r, g, b in row:
            blue += b >= 180 and r <= 80 and g <= 80
            red += r >= 180 and g <= 80 and b <= 80
    return blue, red
