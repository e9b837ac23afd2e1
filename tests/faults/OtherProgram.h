#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

// fault_port_user running as a process of its own, optionally as another user,
// with its standard input and output on pipes to the test.
class OtherProgram {
public:
    // Starts it on `device` with these steps (see PortUser.cpp). With `asUser` the
    // child drops to that user and group before it starts (needs root). Throws
    // std::system_error when it can't be started.
    OtherProgram(const std::string& device, const std::vector<std::string>& steps,
                 std::optional<uid_t> asUser = std::nullopt);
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
    // Ends its standard input, which ends every "wait" step.
    void letGo();
    // Its exit status once it has ended; nothing when it didn't end within `timeout`
    // (it is killed then) or was ended by a signal.
    std::optional<int> exitStatus(std::chrono::milliseconds timeout);

private:
    pid_t m_pid = -1;
    int m_input = -1;
    int m_output = -1;
    std::string m_pending;
};
