// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "DialogSeam.h"

#include <QFont>

#include <optional>

// What the operating system itself gives the program's boxes. Windows has a message
// box of its own and a font for message boxes; elsewhere Qt draws every box.

// The system's own modal message box for the request, owned by the active window,
// with the request's title, text, icon and its one OK button; Qt's box
// (DialogSeam::execMessageBox) where the system has none, or for buttons the
// system's box can't show.
QMessageBox::StandardButton execSystemMessageBox(const DialogRequest& request);

// The font the system draws message boxes in, if it names one.
std::optional<QFont> systemMessageFont();
