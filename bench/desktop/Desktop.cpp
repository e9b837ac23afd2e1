// SPDX-License-Identifier: GPL-3.0-or-later
#include "Desktop.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

// Starts a program that tells one line (its display, its address) on `fd` once it is
// ready, and returns that line.
std::string startAndRead(std::unique_ptr<Process>& process, std::vector<std::string> command,
                         const std::string& what) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0)
        throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
    for (std::string& word : command) {
        if (const auto at = word.find("{fd}"); at != std::string::npos)
            word.replace(at, 4, std::to_string(ends[1]));
    }
    try {
        process =
            std::make_unique<Process>(command, Process::Pipes{.extraFd = ends[1], .quiet = true});
    } catch (...) {
        ::close(ends[0]);
        ::close(ends[1]);
        throw;
    }
    ::close(ends[1]);
    std::string line;
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        pollfd ready{ends[0], POLLIN, 0};
        if (::poll(&ready, 1, 1000) <= 0)
            continue;
        char chunk[256];
        const ssize_t length = ::read(ends[0], chunk, sizeof chunk);
        if (length <= 0)
            break;
        line.append(chunk, static_cast<std::size_t>(length));
    }
    ::close(ends[0]);
    const auto lineEnd = line.find('\n');
    if (lineEnd == std::string::npos)
        throw std::runtime_error(what + " did not start");
    return line.substr(0, lineEnd);
}

bool accessibilityBusReady() {
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, STDOUT_FILENO);
        ::dup2(null, STDERR_FILENO);
        ::execlp("dbus-send", "dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus",
                 "/org/a11y/bus", "org.a11y.Bus.GetAddress", nullptr);
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

Desktop::Desktop() {
    char folder[] = "/tmp/quenlo-bench-XXXXXX";
    if (::mkdtemp(folder) == nullptr)
        throw std::runtime_error("mkdtemp failed");
    m_folder = folder;
    m_display = ":" + startAndRead(m_x,
                                   {"Xvfb", "-displayfd", "{fd}", "-screen", "0", "1024x768x24",
                                    "-dpi", "96", "-nolisten", "tcp", "-noreset"},
                                   "Xvfb");
    ::setenv("DISPLAY", m_display.c_str(), 1);
    // A home and a runtime folder of its own: no settings and no registered port of
    // the user's reach the programs.
    const std::string home = m_folder + "/home";
    const std::string runtime = m_folder + "/runtime";
    std::filesystem::create_directories(home);
    std::filesystem::create_directories(runtime);
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    ::setenv("DBUS_SESSION_BUS_ADDRESS", "", 1);
    const std::string bus = startAndRead(
        m_sessionBus,
        {"dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address={fd}"},
        "the session bus");
    ::setenv("DBUS_SESSION_BUS_ADDRESS", bus.c_str(), 1);
    // The session bus starts the accessibility bus when it is first asked for it, as
    // on a user's desktop; asked here, so that no window waits for it.
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (!accessibilityBusReady()) {
        if (std::chrono::steady_clock::now() > deadline)
            throw std::runtime_error("the accessibility bus did not start");
        std::this_thread::sleep_for(50ms);
    }
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    ::setenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1", 1);
    ::unsetenv("WAYLAND_DISPLAY");
}

Desktop::~Desktop() {
    // The accessibility bus leaves with the session bus.
    m_sessionBus.reset();
    m_x.reset();
    std::filesystem::remove_all(m_folder);
}

std::vector<pid_t> Desktop::accessibilityProcesses() const {
    // The session bus starts the launcher, which leaves it, and the launcher's bus
    // starts the registry, which leaves it too: so both are found by the display
    // they were started for, and the launcher's bus daemon as its child.
    const std::string display = "DISPLAY=" + m_display + '\0';
    std::vector<pid_t> processes;
    for (const char* name : {"at-spi-bus-launcher", "at-spi2-registryd"}) {
        for (const pid_t pid : processesNamed(name)) {
            std::ifstream environment("/proc/" + std::to_string(pid) + "/environ");
            const std::string variables((std::istreambuf_iterator<char>(environment)),
                                        std::istreambuf_iterator<char>());
            if (variables.find(display) == std::string::npos)
                continue;
            processes.push_back(pid);
            for (const pid_t child : descendants(pid))
                processes.push_back(child);
        }
    }
    return processes;
}
