// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <string>
#include <vector>

// A client of QEMU's machine protocol (QMP) on its Unix socket: one command at a
// time, its "return" or "error"; the events that come between are kept for
// waitForEvent. Connects at the first command, since QEMU starts after the lab's
// host side. Failures throw std::runtime_error with QEMU's own description.
class Qmp {
public:
    explicit Qmp(std::string socketPath) : m_path(std::move(socketPath)) {}
    ~Qmp();
    Qmp(const Qmp&) = delete;
    Qmp& operator=(const Qmp&) = delete;

    // `arguments` is a JSON object's text, or empty for none.
    void execute(const std::string& command, const std::string& arguments = {});
    // Waits for an event naming `device` (e.g. DEVICE_DELETED); false after the time-out.
    bool waitForEvent(const std::string& event, const std::string& device,
                      std::chrono::milliseconds timeout);

private:
    void connect();
    std::string readLine(std::chrono::steady_clock::time_point deadline);
    bool takeEvent(const std::string& event, const std::string& device);

    std::string m_path;
    int m_fd = -1;
    std::string m_pending;
    std::vector<std::string> m_events;
};
