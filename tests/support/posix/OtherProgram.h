// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

// How to start another program.
struct ProgramStart {
    std::string program; // its path
    std::vector<std::string> arguments;
    // With a user the child drops to that user and group before it starts (needs root).
    std::optional<uid_t> asUser;
    // NAME=value settings that take the place of this process's own.
    std::vector<std::string> environment;
};

// Another program running as a process of its own, by default port_user,
// optionally as another user, with its standard input and output on pipes to the
// test. It dumps no core when a signal ends it.
// A wait status as a test's message says it: "exit status 1", "ended by signal 9", or
// "did not end" when there is none.
std::string describeWaitStatus(std::optional<int> status);

class OtherProgram {
public:
    // Starts port_user on `device` with these steps (see PortUser.cpp). Throws
    // std::system_error when it can't be started.
    OtherProgram(const std::string& device, const std::vector<std::string>& steps,
                 std::optional<uid_t> asUser = std::nullopt);
    explicit OtherProgram(const ProgramStart& start);
    ~OtherProgram(); // kills it if it still runs
    OtherProgram(const OtherProgram&) = delete;
    OtherProgram& operator=(const OtherProgram&) = delete;

    // The next line it printed, or nothing when none came within `timeout` (an
    // upper bound against hangs) or it ended without one.
    std::optional<std::string> nextLine(std::chrono::milliseconds timeout);
    // Every line it prints from now on until it ends or the time-out passes.
    std::vector<std::string> linesUntilEnd(std::chrono::milliseconds timeout);
    // Ends the "wait" step it is at, or will come to next.
    void proceed();
    // Sends `line` and a newline to its standard input.
    void sendLine(const std::string& line);
    // Ends its standard input, which ends every "wait" step.
    void letGo();
    // Its exit status once it has ended; nothing when it didn't end within `timeout`
    // (it is killed then) or was ended by a signal.
    std::optional<int> exitStatus(std::chrono::milliseconds timeout);
    // How it ended, as waitpid() tells it; nothing when it didn't end within `timeout`
    // (it is killed then).
    std::optional<int> waitStatus(std::chrono::milliseconds timeout);
    void sendSignal(int signal);

private:
    pid_t m_pid = -1;
    int m_input = -1;
    int m_output = -1;
    std::string m_pending;
};
