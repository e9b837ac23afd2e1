// SPDX-License-Identifier: GPL-3.0-or-later
#include "Qmp.h"

#include "Deadline.h"
#include "ShownText.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <stdexcept>
#include <thread>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace std::chrono;

namespace {
// Every wait for QEMU is bounded by this: the connect retries as a whole, the greeting, and each
// command's answer.
constexpr auto kAnswerTime = seconds(30);

// Any line that holds the quoted key "event" anywhere counts as an event; every other line is
// taken as a command's answer.
bool isEvent(const std::string& line) {
    return line.find("\"event\"") != std::string::npos;
}
} // namespace

// m_fd is -1 unless a connect succeeded, so only a real socket is closed.
Qmp::~Qmp() {
    if (m_fd >= 0)
        ::close(m_fd);
}

void Qmp::connect() {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // sun_path must hold the path and its terminating zero, so a path as long as the array is
    // refused.
    if (m_path.size() >= sizeof address.sun_path)
        throw std::runtime_error("QMP socket path too long: " + m_path);
    // Copies size()+1 bytes to take the zero that c_str() ends with.
    std::memcpy(address.sun_path, m_path.c_str(), m_path.size() + 1);
    // QEMU makes its socket while it starts up, which may still be under way.
    const auto deadline = steady_clock::now() + kAnswerTime;
    // Retries every 100 ms until kAnswerTime runs out, each time with a fresh socket, since one
    // whose connect failed is closed rather than reused.
    for (;;) {
        m_fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (m_fd >= 0 &&
            ::connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
            break;
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
        if (steady_clock::now() > deadline)
            throw std::runtime_error("can't reach QMP at " + m_path);
        std::this_thread::sleep_for(milliseconds(100));
    }
    readLine(steady_clock::now() + kAnswerTime); // the greeting
    // QMP takes no other command until qmp_capabilities has been sent.
    const std::string hello = "{\"execute\":\"qmp_capabilities\"}\n";
    if (::write(m_fd, hello.data(), hello.size()) != static_cast<ssize_t>(hello.size()))
        throw std::runtime_error("QMP: write failed");
    // Events that come before this answer are dropped, not kept in m_events, and the answer is not
    // checked for an error.
    while (isEvent(readLine(steady_clock::now() + kAnswerTime))) {
    }
}

void Qmp::execute(const std::string& command, const std::string& arguments) {
    // A failed connect leaves m_fd at -1, so the next command tries again.
    if (m_fd < 0)
        connect();
    // Only the command name is quoted by jsonString; `arguments` goes in as given.
    std::string request = "{\"execute\":" + jsonString(std::string_view(command));
    if (!arguments.empty())
        request += ",\"arguments\":" + arguments;
    request += "}\n";
    if (::write(m_fd, request.data(), request.size()) != static_cast<ssize_t>(request.size()))
        throw std::runtime_error("QMP: write failed");
    // One deadline covers every line read for this command, however many events come first.
    const auto deadline = steady_clock::now() + kAnswerTime;
    for (;;) {
        const std::string line = readLine(deadline);
        if (isEvent(line)) {
            m_events.push_back(line);
            continue;
        }
        // Any non-event line that holds "error" fails the command; any other ends it as its
        // answer.
        if (line.find("\"error\"") != std::string::npos)
            throw std::runtime_error(
                std::string("QEMU refused ").append(command).append(": ").append(line));
        return;
    }
}

// Removes only the first kept event whose text holds both quoted names anywhere, so two waits for
// the same pair need two events.
bool Qmp::takeEvent(const std::string& event, const std::string& device) {
    for (auto it = m_events.begin(); it != m_events.end(); ++it) {
        if (it->find(jsonString(std::string_view(event))) != std::string::npos &&
            it->find(jsonString(std::string_view(device))) != std::string::npos) {
            m_events.erase(it);
            return true;
        }
    }
    return false;
}

bool Qmp::waitForEvent(const std::string& event, const std::string& device, milliseconds timeout) {
    const auto deadline = steady_clock::now() + timeout;
    // Kept events are looked at before reading, so one that came while execute() waited counts at
    // once; non-event lines read here are dropped.
    while (!takeEvent(event, device)) {
        try {
            const std::string line = readLine(deadline);
            if (isEvent(line))
                m_events.push_back(line);
        } catch (const std::runtime_error&) {
            // Any runtime_error from readLine ends the wait with false: a time-out, and also QEMU
            // closing the socket.
            return false;
        }
    }
    return true;
}

// Returns one line without its newline; what follows stays in m_pending, since one read may bring
// several lines or part of one.
std::string Qmp::readLine(steady_clock::time_point deadline) {
    for (;;) {
        const std::size_t end = m_pending.find('\n');
        if (end != std::string::npos) {
            std::string line = m_pending.substr(0, end);
            m_pending.erase(0, end + 1);
            return line;
        }
        pollfd fd{m_fd, POLLIN, 0};
        const int ready = ::poll(&fd, 1, millisecondsUntil(deadline, INT_MAX));
        // A poll broken by a signal is tried again with the same deadline.
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            throw std::runtime_error("QMP: no answer in time");
        char buffer[4096];
        const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
        // Zero bytes means QEMU closed the socket; a read error is reported the same way.
        if (n <= 0)
            throw std::runtime_error("QMP: QEMU went away");
        m_pending.append(buffer, static_cast<std::size_t>(n));
    }
}
