// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

// The module's end of the line: the master side of a pseudo-terminal, and how the
// module learns that the host opened or closed the slave. The module never holds the
// slave itself, so the master reports a hang-up exactly while the host has it closed.
class ModuleTerminal {
public:
    // The slave is set raw at `baudRate` and closed again. Throws std::system_error.
    explicit ModuleTerminal(int baudRate);
    ~ModuleTerminal() { close(); }
    ModuleTerminal(const ModuleTerminal&) = delete;
    ModuleTerminal& operator=(const ModuleTerminal&) = delete;

    int master() const { return m_master; } // -1 once closed
    const std::string& devicePath() const { return m_device; }
    // Readable when the host opens or closes the slave; -1 when inotify can't watch it.
    int openNotices() const { return m_inotify; }
    void discardOpenNotices();

    bool hostHasOpen() const;
    // The rate the host has set on the line; 0 once closed.
    int hostRate() const;
    // Everything waiting from the host now, without waiting for more.
    std::string readWaiting();
    // The kernel then hangs the slave up: the host's reads see end of file.
    void close();

private:
    int m_master = -1;
    std::string m_device;
    int m_inotify = -1;
};
