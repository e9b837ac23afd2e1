// SPDX-License-Identifier: GPL-3.0-or-later
#include "SilenceTexts.h"

#include "PortDetails.h"

// Builds the texts said when a module stays silent: the timeout, whether the command ever left the
// computer, and, on a Bluetooth-link port, why such a link usually hears nothing.
std::string silenceText(std::chrono::milliseconds timeout, bool commandLeft) {
    // A 500 ms timeout gives "no reply within 500 ms".
    std::string text = "no reply within " + std::to_string(timeout.count()) + " ms";
    if (!commandLeft)
        text += " (the command was still waiting to leave the computer when its write "
                "time-out ended)";
    return text;
}

std::string radioSilenceHint(const std::string& port) {
    // An empty string on other ports, so callers can append it unconditionally.
    return isBluetoothLink(port) ? "; " + radioSilenceText() : std::string();
}

std::string radioSilenceText() {
    return "this port is a Bluetooth link: a module takes commands only on its serial side "
           "(a USB serial adapter, a cable) while nothing is connected to it over the radio; "
           "what is sent over the radio comes out of the module's serial pins, to the board it "
           "is wired to";
}
