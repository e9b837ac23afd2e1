// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

// A program the desktop benchmark starts and measures from outside, as the kernel
// counts it. Its standard input and output are pipes to the benchmark when asked.
class Process {
public:
    struct Pipes {
        bool input = false;
        bool output = false;
    };
    // Throws std::runtime_error when it can't be started.
    Process(const std::vector<std::string>& command, Pipes pipes);
    ~Process(); // ends it: SIGTERM, then SIGKILL after 5 s
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    pid_t pid() const { return m_pid; }
    // The next line of its output, without the line end; none at the deadline or its end.
    std::optional<std::string> readLine(std::chrono::steady_clock::time_point deadline);
    void write(const std::string& text);
    // Ends it and waits; true if it ended by itself on SIGTERM within the time.
    bool terminate(std::chrono::milliseconds patience = std::chrono::seconds(5));

private:
    pid_t m_pid = -1;
    int m_input = -1;
    int m_output = -1;
    std::string m_buffered;
};

// CPU time of a process and its threads, ended ones included, in seconds.
double cpuSeconds(pid_t pid);
// Resident memory now, in MB.
double residentMb(pid_t pid);
// The process's children, their children and so on.
std::vector<pid_t> descendants(pid_t pid);
// The processes running the command `name`.
std::vector<pid_t> processesNamed(const std::string& name);
