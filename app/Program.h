// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

class TForm1;

// The program from start to end, in this order: the application object, the style,
// the window, the system's requests to end (SystemQuit), the message loop. Returns
// the loop's exit code.
//
// Qt is handed the program's name and nothing else: the program reads no command
// line, and Qt's own options (-reverse, -style, -stylesheet, ...) would change the
// window. `whenShown` runs once the window is shown, before the loop (tests use it
// to connect; the program passes nothing).
int runProgram(char* programName, const std::function<void(TForm1&)>& whenShown = {});
