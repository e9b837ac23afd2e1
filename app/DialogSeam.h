// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMessageBox>
#include <QString>

#include <functional>
#include <memory>

// Every box the program shows passes through here, described as data. The real
// handler builds a QMessageBox and runs it modally (the Info notice: the system's
// own box, execSystemMessageBox, where there is one); tests put in a handler that
// records the request and answers at once, so no dialog can hang them.

enum class DialogKind {
    ErrorBox,     // the application's default error box
    PlainMessage, // refused input: no icon, one OK
    InfoNotice,   // the system message box of the Info button
    StyleError,   // the style manager's own error dialog
};

struct DialogRequest {
    DialogKind kind;
    QString title;
    QMessageBox::Icon icon;
    QMessageBox::StandardButtons buttons;
    QString text;
};

using DialogHandler = std::function<QMessageBox::StandardButton(const DialogRequest&)>;

namespace DialogSeam {

// Shows the box through the current handler and returns the button chosen.
QMessageBox::StandardButton show(const DialogRequest& request);

// Replaces the handler; an empty one brings back the real boxes. Returns the previous one.
DialogHandler setHandler(DialogHandler handler);

// The real thing: a modal QMessageBox owned by the active window.
QMessageBox::StandardButton execMessageBox(const DialogRequest& request);

// That box as execMessageBox runs it, not yet shown.
std::unique_ptr<QMessageBox> makeMessageBox(const DialogRequest& request);

} // namespace DialogSeam
