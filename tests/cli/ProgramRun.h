// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include <sys/types.h>

// quenlo-btctl run as a child process, its standard output and error collected.
class ProgramRun {
public:
    // `environment`: extra NAME=VALUE entries on top of this process's own.
    explicit ProgramRun(const std::vector<std::string>& arguments,
                        const std::vector<std::string>& environment = {});
    ~ProgramRun(); // kills it if it still runs
    ProgramRun(const ProgramRun&) = delete;
    ProgramRun& operator=(const ProgramRun&) = delete;

    void signal(int number);
    // Waits for its end and returns its exit status; -1 when it was killed by a
    // signal or had to be killed after `limit` (an upper bound against hangs).
    int exitStatus(std::chrono::milliseconds limit = std::chrono::seconds(30));

    const std::string& out() const { return m_out; }
    const std::string& errors() const { return m_errors; }

private:
    void collect(int waitMs);

    pid_t m_pid = -1;
    int m_outPipe = -1;
    int m_errorPipe = -1;
    std::string m_out;
    std::string m_errors;
};
