// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <string>
#include <string_view>

// The host's end of a virtual module: the slave device opened the way the
// configurator opens a serial port (exclusive, raw, non-blocking).
class HostSide {
public:
    explicit HostSide(const std::string& devicePath, int baudRate = 9600);
    ~HostSide();
    HostSide(const HostSide&) = delete;
    HostSide& operator=(const HostSide&) = delete;

    int fd() const { return m_fd; }
    void setRate(int baudRate);
    void write(std::string_view bytes);
    // Collects bytes until `count` have come or the time-out passes.
    std::string readCount(std::size_t count, std::chrono::milliseconds timeout);
    // Collects bytes until none has come for `quiet`.
    std::string readUntilQuiet(std::chrono::milliseconds quiet);
    void close();

private:
    int m_fd = -1;
};
