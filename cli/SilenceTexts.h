// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <string>

// What a silence is said as.

// "no reply within N ms"; a command still queued after its write time-out (a radio
// link that never came up) is said, as it says nothing of the module.
std::string silenceText(std::chrono::milliseconds timeout, bool commandLeft);

// On a Bluetooth link (rfcomm) a silence most often has one cause, said after the
// rest ("; ..."); on any other port nothing.
std::string radioSilenceHint(const std::string& port);
// The same text for a port known to be such a link.
std::string radioSilenceText();
