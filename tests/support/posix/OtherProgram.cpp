// SPDX-License-Identifier: GPL-3.0-or-later
#include "OtherProgram.h"

#include "SystemError.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>
#include <thread>

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

// The process's current environment, merged below with the start's own settings.
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// Only async-signal-safe calls: the test process has other threads.
[[noreturn]] void failInChild(const char* message) {
    // The write's result is not checked: the child exits with 127 either way.
    [[maybe_unused]] const ssize_t n = ::write(STDOUT_FILENO, message, std::strlen(message));
    ::_exit(127);
}

} // namespace

OtherProgram::OtherProgram(const std::string& device, const std::vector<std::string>& steps,
                           std::optional<uid_t> asUser)
    : OtherProgram([&] {
          // The device comes first and the steps after, e.g. device D with steps open and wait
          // gives arguments D open wait.
          ProgramStart start{QUENLO_PORT_USER_PROGRAM, {device}, asUser, {}};
          start.arguments.insert(start.arguments.end(), steps.begin(), steps.end());
          return start;
      }()) {}

OtherProgram::OtherProgram(const ProgramStart& start) {
    // Opened here and started by descriptor, so the other user needs no access to
    // the folders the test program sits in.
    const int program = ::open(start.program.c_str(), O_RDONLY | O_CLOEXEC);
    if (program < 0)
        throwErrno(("open " + start.program).c_str());
    std::vector<std::string> words{start.program};
    words.insert(words.end(), start.arguments.begin(), start.arguments.end());
    // argv points into the strings of `words`, which live until this constructor returns, so the
    // child still sees them at fexecve.
    std::vector<char*> argv;
    argv.reserve(words.size() + 1);
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    // Made before the fork: the child of a process with threads may not allocate.
    std::vector<std::string> settings = start.environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string_view setting(*entry);
        // Names are compared with their '=', so "PATH=/a" matches "PATH=/b" but not "PATHX=/b".
        const auto sameName = [&](const std::string& own) {
            return own.substr(0, own.find('=') + 1) == setting.substr(0, setting.find('=') + 1);
        };
        // An inherited setting is kept only when the start's environment has none of that name, so
        // the start's own values win.
        if (std::none_of(start.environment.begin(), start.environment.end(), sameName))
            settings.emplace_back(setting);
    }
    std::vector<char*> envp;
    envp.reserve(settings.size() + 1);
    for (std::string& setting : settings)
        envp.push_back(setting.data());
    envp.push_back(nullptr);
    const std::optional<uid_t> asUser = start.asUser;

    // Its input is a socket, so that telling a program that has ended raises no SIGPIPE.
    int input[2], output[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, input) != 0)
        throwErrno("socketpair");
    if (::pipe2(output, O_CLOEXEC) != 0)
        throwErrno("pipe2");
    m_pid = ::fork();
    if (m_pid < 0)
        throwErrno("fork");
    if (m_pid == 0) {
        // dup2 leaves the close-on-exec flag off the copies, so the program keeps its standard
        // input and output while the other ends close at exec.
        if (::dup2(input[0], STDIN_FILENO) < 0 || ::dup2(output[1], STDOUT_FILENO) < 0)
            ::_exit(127);
        // A core limit of zero keeps a signal that ends it from dumping a core.
        const rlimit noCore{0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
        // Groups are dropped before the user because after setuid the process may no longer change
        // them; getuid confirms the switch took hold.
        if (asUser && (::setgroups(0, nullptr) != 0 || ::setgid(*asUser) != 0 ||
                       ::setuid(*asUser) != 0 || ::getuid() != *asUser))
            failInChild("could not become the other user\n");
        ::fexecve(program, argv.data(), envp.data());
        // fexecve returns only when it failed.
        failInChild("could not start the program\n");
    }
    ::close(program);
    ::close(input[0]);
    ::close(output[1]);
    // The parent keeps the writing end of the socket and the reading end of the pipe; with the
    // child's ends closed here, a read sees end of file once the child exits.
    m_input = input[1];
    m_output = output[0];
}

OtherProgram::~OtherProgram() {
    // Closing its input first ends any wait step; the child is then killed anyway and reaped so no
    // zombie is left.
    letGo();
    if (m_pid > 0) {
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
    }
    if (m_output >= 0)
        ::close(m_output);
}

std::optional<std::string> OtherProgram::nextLine(std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        // A complete line already buffered is returned first, without touching the pipe, and its
        // newline is dropped.
        if (const auto end = m_pending.find('\n'); end != std::string::npos) {
            std::string line = m_pending.substr(0, end);
            m_pending.erase(0, end + 1);
            return line;
        }
        // Rounding up keeps a remainder such as 0.4 ms polling for 1 ms instead of giving up at 0.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0)
            return std::nullopt;
        pollfd fd{m_output, POLLIN, 0};
        const int ready = ::poll(&fd, 1, static_cast<int>(left.count()));
        // A signal interrupting poll retries with whatever time is left.
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return std::nullopt;
        char buffer[256];
        const ssize_t n = ::read(m_output, buffer, sizeof buffer);
        // A partial line stays in m_pending for a later call.
        if (n <= 0)
            return std::nullopt; // ended without finishing the line
        m_pending.append(buffer, static_cast<std::size_t>(n));
    }
}

std::vector<std::string> OtherProgram::linesUntilEnd(std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    std::vector<std::string> lines;
    // Each call gets only the time still left, so the whole loop is bounded by `timeout`; it stops
    // at the first missing line.
    while (auto line =
               nextLine(std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now())))
        lines.push_back(std::move(*line));
    return lines;
}

void OtherProgram::proceed() {
    // MSG_NOSIGNAL turns a write to an ended program into an error instead of SIGPIPE; after letGo
    // nothing is sent.
    if (m_input >= 0 && ::send(m_input, "\n", 1, MSG_NOSIGNAL) != 1)
        throwErrno("send");
}

void OtherProgram::sendLine(const std::string& line) {
    // errno is preset so that with input already closed, or a short send, the error thrown is
    // EBADF rather than a stale value.
    errno = EBADF;
    const std::string bytes = line + "\n";
    if (m_input < 0 || ::send(m_input, bytes.data(), bytes.size(), MSG_NOSIGNAL) !=
                           static_cast<ssize_t>(bytes.size()))
        throwErrno("send");
}

void OtherProgram::letGo() {
    if (m_input >= 0)
        ::close(m_input);
    // Set to -1 so a second letGo, or the destructor, doesn't close it again.
    m_input = -1;
}

std::optional<int> OtherProgram::exitStatus(std::chrono::milliseconds timeout) {
    const std::optional<int> status = waitStatus(timeout);
    // A child ended by a signal gives nothing, like one that timed out.
    if (!status || !WIFEXITED(*status))
        return std::nullopt;
    return WEXITSTATUS(*status);
}

std::optional<int> OtherProgram::waitStatus(std::chrono::milliseconds timeout) {
    if (m_pid <= 0)
        return std::nullopt;
    const auto deadline = Clock::now() + timeout;
    int status = 0;
    pid_t ended = 0;
    // Checks every 5 ms without blocking until the child ends or the deadline passes.
    while ((ended = ::waitpid(m_pid, &status, WNOHANG)) == 0 && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // Past the deadline the child is killed and reaped, so it never outlives this call.
    if (ended == 0) {
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
    }
    // Whatever the outcome the child is gone, so later waits, signals and the destructor skip it.
    m_pid = -1;
    if (ended <= 0)
        return std::nullopt;
    return status;
}

void OtherProgram::sendSignal(int signal) {
    // Once the child has been waited for m_pid is -1, so no signal goes to a pid the system may
    // have given to another process.
    if (m_pid > 0)
        ::kill(m_pid, signal);
}

std::string describeWaitStatus(std::optional<int> status) {
    if (!status)
        return "did not end";
    if (WIFEXITED(*status))
        return "exit status " + std::to_string(WEXITSTATUS(*status));
    if (WIFSIGNALED(*status))
        return "ended by signal " + std::to_string(WTERMSIG(*status));
    // A status that is neither, such as a stopped child's, is shown as its raw number.
    return "wait status " + std::to_string(*status);
}
