// SPDX-License-Identifier: GPL-3.0-or-later
// Systems without a message box of their own (X11, Wayland): Qt draws every box,
// in the font the program chooses for them.
#include "SystemBoxes.h"

QMessageBox::StandardButton execSystemMessageBox(const DialogRequest& request) {
    return DialogSeam::execMessageBox(request);
}

std::optional<QFont> systemMessageFont() {
    return std::nullopt;
}
