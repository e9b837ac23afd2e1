// SPDX-License-Identifier: GPL-3.0-or-later
#include "PrivateDesktop.h"

#include <chrono>
#include <csignal>
#include <stdexcept>

#include <sys/wait.h>

using namespace std::chrono_literals;

namespace {

// Upper bounds against a starter that hangs; its own time-out for each piece comes
// first and names the piece.
constexpr auto kReadyTimeout = 150s;
constexpr auto kEndTimeout = 60s;

ProgramStart starter(PrivateDesktop::Accessibility accessibility) {
    // Through its interpreter: a script can't be started from the close-on-exec
    // descriptor OtherProgram starts programs by.
    ProgramStart start{"/usr/bin/python3", {QUENLO_PRIVATE_DESKTOP}, std::nullopt, {}};
    if (accessibility == PrivateDesktop::Accessibility::on)
        start.arguments.emplace_back("--accessibility");
    return start;
}

} // namespace

PrivateDesktop::PrivateDesktop(Accessibility accessibility) : m_starter(starter(accessibility)) {
    const auto deadline = std::chrono::steady_clock::now() + kReadyTimeout;
    for (;;) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        const std::optional<std::string> line = m_starter.nextLine(left);
        if (!line) {
            m_starter.letGo();
            throw std::runtime_error("the private desktop did not start (" +
                                     describeWaitStatus(m_starter.waitStatus(kEndTimeout)) +
                                     "); private-desktop said why on standard error");
        }
        if (line->empty())
            break;
        const std::string name = line->substr(0, line->find('='));
        const std::string value = line->substr(name.size() + 1);
        if (name == "X_SERVER_PID") {
            m_xServer = std::stoi(value);
            continue;
        }
        if (name == "DISPLAY")
            m_display = value;
        m_environment.push_back(*line);
    }
}

PrivateDesktop::~PrivateDesktop() {
    m_starter.letGo();
    m_starter.waitStatus(kEndTimeout);
}

void PrivateDesktop::killXServer() const {
    if (m_xServer > 0)
        ::kill(m_xServer, SIGKILL);
}
