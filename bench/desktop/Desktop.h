// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "PrivateDesktop.h"

#include <string>
#include <vector>

#include <sys/types.h>

// A private desktop as a user's runs the program with a screen reader's support
// on: an X server, a session bus and the accessibility bus on it, and a home and
// runtime folder of its own. This process's environment is set for it, so every
// program it starts afterwards shows its windows there with Qt's accessibility
// bridge on.
class Desktop {
public:
    Desktop(); // throws std::runtime_error when a piece doesn't start
    ~Desktop();
    Desktop(const Desktop&) = delete;
    Desktop& operator=(const Desktop&) = delete;

    const std::string& display() const { return m_desktop.display(); }
    // The accessibility bus's processes (its daemon, the registry), whose CPU the
    // windows' accessibility events cost too.
    std::vector<pid_t> accessibilityProcesses() const;

private:
    PrivateDesktop m_desktop{PrivateDesktop::Accessibility::on};
    std::string m_folder;
};
