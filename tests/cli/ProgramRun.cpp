// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProgramRun.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// The child gets a copy of this process's environment, read from here.
extern char** environ;

// Starts the program with stdout and stderr on two pipes. The child's environment is the parent's,
// with the given entries appended after it. Failures are recorded with EXPECT rather than thrown,
// so the object is still built and the destructor still runs.
ProgramRun::ProgramRun(const std::vector<std::string>& arguments,
                       const std::vector<std::string>& environment) {
    int out[2];
    int errors[2];
    EXPECT_EQ(pipe(out), 0);
    EXPECT_EQ(pipe(errors), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, errors[1], STDERR_FILENO);
    // The child drops its copies of the read ends; only the parent reads them.
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, errors[0]);
    // argv[0] is the program path itself.
    std::vector<char*> argv{const_cast<char*>(QUENLO_BTCTL_PROGRAM)};
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> env;
    for (char** each = environ; *each != nullptr; ++each)
        env.push_back(*each);
    for (const std::string& entry : environment)
        env.push_back(const_cast<char*>(entry.c_str()));
    env.push_back(nullptr);
    EXPECT_EQ(posix_spawn(&m_pid, QUENLO_BTCTL_PROGRAM, &actions, nullptr, argv.data(), env.data()),
              0);
    posix_spawn_file_actions_destroy(&actions);
    // The parent closes its write ends, so a read sees end of file once the child and its output
    // are gone.
    close(out[1]);
    close(errors[1]);
    m_outPipe = out[0];
    m_errorPipe = errors[0];
}

// Kills and reaps a child whose status was never taken; exitStatus sets m_pid to -1, which skips
// this.
ProgramRun::~ProgramRun() {
    if (m_pid > 0) {
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
    }
    close(m_outPipe);
    close(m_errorPipe);
}

void ProgramRun::signal(int number) {
    kill(m_pid, number);
}

// Waits up to waitMs for either pipe, then reads at most one 4096-byte chunk from each ready pipe.
// POLLHUP counts too, so data left after the writer closed is still read.
void ProgramRun::collect(int waitMs) {
    pollfd pipes[2] = {{m_outPipe, POLLIN, 0}, {m_errorPipe, POLLIN, 0}};
    if (poll(pipes, 2, waitMs) <= 0)
        return;
    std::string* into[2] = {&m_out, &m_errors};
    for (int i = 0; i < 2; ++i) {
        char chunk[4096];
        if (pipes[i].revents & (POLLIN | POLLHUP)) {
            const ssize_t n = read(pipes[i].fd, chunk, sizeof chunk);
            if (n > 0)
                into[i]->append(chunk, static_cast<std::size_t>(n));
        }
    }
}

int ProgramRun::exitStatus(std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    pid_t ended = 0;
    // Polls without blocking and drains the pipes between polls, so a child that writes more than
    // a pipe holds is not left blocked on a full pipe.
    while ((ended = waitpid(m_pid, &status, WNOHANG)) == 0) {
        if (std::chrono::steady_clock::now() >= deadline) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
            m_pid = -1;
            ADD_FAILURE() << "quenlo-btctl did not end; killed";
            return -1;
        }
        collect(10);
    }
    m_pid = -1;
    if (ended < 0) { // no status to report, which must not read as a clean exit
        ADD_FAILURE() << "waitpid for quenlo-btctl failed: " << std::strerror(errno);
        return -1;
    }
    // What is left in the pipes, now that nothing more is written.
    for (std::size_t before = ~std::size_t{0}; before != m_out.size() + m_errors.size();) {
        before = m_out.size() + m_errors.size();
        collect(0);
    }
    // A child ended by a signal reports -1, as does a failed or timed-out wait.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
