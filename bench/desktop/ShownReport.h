// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

class QPlainTextEdit;
class QWidget;

// What a window under the desktop benchmark tells the benchmark on its standard
// output, one line each:
//   "shown <characters> <lines> <nanoseconds>" after every repaint of the text
//   box: the characters it holds then (line breaks between entries not counted),
//   its lines and when, on the monotonic clock the benchmark reads too;
//   "holds <characters> <lines>" for a line "count" on standard input: what the
//   box holds, shown or not (a box that isn't scrolled to its end doesn't repaint
//   for what comes in below the view);
//   "heap <bytes>" for a line "heap" on standard input: the heap in use.
// The text box is watched, never changed, so the window does what it does alone.
struct ShownCounts {
    long long characters = 0;
    long long lines = 0;
};
// `view` is the widget the box paints its text on; `counts` reads what it holds.
void reportShownText(QWidget& view, const std::function<ShownCounts()>& counts);
void reportShownText(QPlainTextEdit& box);
