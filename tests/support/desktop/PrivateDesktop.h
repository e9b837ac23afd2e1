// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "OtherProgram.h"

#include <string>
#include <vector>

#include <sys/types.h>

// The private desktop (private-desktop, beside this file) for a C++ test or benchmark:
// an X server on a display of its own and a session bus, with the accessibility bus
// when asked. It goes when this object does, and with this process however that
// ends, as the starter ends everything when its input closes.
class PrivateDesktop {
public:
    enum class Accessibility { off, on };
    // Throws std::runtime_error when it doesn't start; the starter has said why on
    // standard error then (which program, what it printed).
    explicit PrivateDesktop(Accessibility accessibility = Accessibility::off);
    ~PrivateDesktop(); // takes it down and waits until it is gone
    PrivateDesktop(const PrivateDesktop&) = delete;
    PrivateDesktop& operator=(const PrivateDesktop&) = delete;

    const std::string& display() const { return m_display; }
    // NAME=value settings that put a program on this desktop: DISPLAY, the session
    // bus and, when asked, the accessibility bus.
    const std::vector<std::string>& environment() const { return m_environment; }
    // Ends the X server at once (SIGKILL), as a crash would: its clients' connections
    // break. The starter then takes the rest down.
    void killXServer() const;

private:
    OtherProgram m_starter;
    std::string m_display;
    pid_t m_xServer = -1;
    std::vector<std::string> m_environment;
};
