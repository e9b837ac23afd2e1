// SPDX-License-Identifier: GPL-3.0-or-later
#include "StatusTexts.h"

#include <QStringList>

namespace StatusTexts {

// Plain gives an empty string, which clears the status line.
QString commandSetFound(CommandSet set) {
    switch (set) {
    case CommandSet::Plain:
        return {};
    case CommandSet::CrLf:
        return QStringLiteral("This module speaks the CR LF command set.");
    case CommandSet::OkPlus:
        return QStringLiteral("This module speaks the OK+ command set.");
    }
    // Reached only for a value outside the listed enumerators; the line then shows nothing.
    return {};
}

QString silence(bool bluetoothLink) {
    // On a Bluetooth link the text blames the radio alone; elsewhere it names the rate, the
    // command mode and the link.
    if (bluetoothLink)
        return QStringLiteral("No answer: over a radio link a module takes no commands.");
    return QStringLiteral("No answer: check the baud rate, the command mode, the radio "
                          "link.");
}

QString unknownAnswer() {
    return QStringLiteral("The module answered in no command set this program knows.");
}

// `noise` tells a read-back of unreadable bytes from no read-back at all.
QString takenNotReadBack(bool noise) {
    if (noise)
        return QStringLiteral("Confirmed, but the read-back came as noise: it may run at "
                              "the new rate.");
    return QStringLiteral("Confirmed, but the module would not report the value back.");
}

// 115200 gives "The module runs at 115200 baud now; so does the port.".
QString followedTo(int rate) {
    return QStringLiteral("The module runs at %1 baud now; so does the port.").arg(rate);
}

// Plain is left out because its text is empty; each other set and both values of each flag are
// listed, eight texts in all.
QStringList all() {
    return {commandSetFound(CommandSet::CrLf),
            commandSetFound(CommandSet::OkPlus),
            silence(false),
            silence(true),
            unknownAnswer(),
            takenNotReadBack(false),
            takenNotReadBack(true),
            followedTo(1382400)};
}

} // namespace StatusTexts
