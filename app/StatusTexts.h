// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "CommandSet.h"

#include <QString>

// What the status line beside Info says. Each fits the line's two rows at the
// window's font.
namespace StatusTexts {

// Which set the module speaks; empty for the window's own, whose modules see the
// window as it always was.
QString commandSetFound(CommandSet set);

// The module met every probe with silence: what may be why. On a Bluetooth link
// (rfcomm) the radio is the likely cause; elsewhere the line rate or the module's
// mode.
QString silence(bool bluetoothLink);

// The module's answer to the probes is in no set's form; the answer box shows it.
QString unknownAnswer();

// A setting the module's reply confirmed, whose value it would not report back
// (`noise`: it answered the query with bytes at another rate).
QString takenNotReadBack(bool noise);

// The module moved to its new rate at once and the port followed it there.
QString followedTo(int rate);

// Every text the line can show, for the check that each fits.
QStringList all();

} // namespace StatusTexts
