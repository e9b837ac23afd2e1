// SPDX-License-Identifier: GPL-3.0-or-later
#include "UsbChipFarEnd.h"

#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>

using namespace std::chrono_literals;

namespace {

// A bind, an unbind or a state answer takes a TCG guest well under a second.
constexpr auto kAnswerTime = 10s;

// rfind starting at position 0 can only match at the very start, so this is a prefix test that
// never scans the rest of the line; an empty prefix matches every line.
bool startsWith(const std::string& line, const std::string& prefix) {
    return line.rfind(prefix, 0) == 0;
}

// "state rate=9615 dtr=0 rts=0"
HostLineState stateOf(const std::string& line) {
    // Fields the line lacks keep the struct's defaults; names other than rate, dtr and rts are
    // skipped.
    HostLineState state;
    // Everything up to the first space, the word "state", is dropped before the name=value words
    // are read.
    std::istringstream words(line.substr(line.find(' ') + 1));
    for (std::string word; words >> word;) {
        const std::size_t equals = word.find('=');
        const std::string name = word.substr(0, equals);
        // A word without "=" gets an empty value: for "rate" std::stoll then throws
        // std::invalid_argument, while dtr and rts read it as false. For "rate=9615", name is
        // "rate" and value "9615".
        const std::string value = equals == std::string::npos ? "" : word.substr(equals + 1);
        if (name == "rate")
            state.rate = std::stoll(value);
        else if (name == "dtr")
            state.dtr = value == "1";
        else if (name == "rts")
            state.rts = value == "1";
    }
    return state;
}

} // namespace

UsbChipFarEnd::UsbChipFarEnd(Place place, std::string modulePty)
    : m_place(std::move(place)), m_modulePty(std::move(modulePty)) {}

UsbChipFarEnd::~UsbChipFarEnd() {
    // No program means plug() never ran, so there is nothing to quit or join.
    if (!m_program)
        return;
    try {
        m_program->sendLine("quit");
    } catch (const std::exception&) {
        // it ended already; its status says how
    }
    // Killed when it does not end in time, which ends its output and the reader.
    const std::optional<int> status = m_program->exitStatus(20s);
    // Joining only after the exit status is known: the reader's loop ends once the program's
    // output ends, which the exit or kill brings about.
    m_reader.join();
    EXPECT_EQ(status, 0) << "lab-usb-chip --chip " << m_place.chip << " did not quit cleanly";
    // m_stalls is read without the lock because its only writer, the reader thread, has been
    // joined.
    for (const std::string& stall : m_stalls)
        ADD_FAILURE() << m_place.chip << " refused its driver's request: " << stall;
}

void UsbChipFarEnd::plug() {
    if (m_plugged)
        return;
    // A running program was unplugged by command, so it is asked to bind again rather than started
    // anew.
    if (m_program) {
        ask("plug", "bound");
    } else {
        m_program = std::make_unique<OtherProgram>(
            ProgramStart{QUENLO_LAB_USB_CHIP,
                         {"--chip", m_place.chip, "--udc", m_place.udc, "--gadget",
                          m_place.gadgetName, "--serial", m_place.serial, "--far-end", m_modulePty},
                         std::nullopt,
                         {}});
        // The reader must run before ask(), which only waits on the answers this thread queues.
        m_reader = std::thread([this] { readReports(); });
        ask("", "bound"); // it binds as it starts
    }
    m_plugged = true;
}

void UsbChipFarEnd::unplug() {
    if (!m_plugged)
        return;
    ask("unplug", "unbound");
    // If ask() throws, m_plugged stays true.
    m_plugged = false;
}

HostLineState UsbChipFarEnd::hostLine() {
    // Before the first plug there is no program, and a default line state is returned.
    if (!m_program)
        return {};
    // The trailing space in "state " keeps ask() from taking any other report that merely starts
    // with "state".
    return stateOf(ask("state", "state "));
}

void UsbChipFarEnd::readReports() {
    // Only its end stops the wait: a quiet chip is no reason to stop reading.
    while (const std::optional<std::string> line = m_program->nextLine(24h)) {
        const std::lock_guard lock(m_mutex);
        // Lines that are neither stalls nor answers are skipped by the continue, with no wake-up
        // for ask().
        if (startsWith(*line, "stall "))
            m_stalls.push_back(*line);
        else if (*line == "bound" || *line == "unbound" || startsWith(*line, "state "))
            m_answers.push_back(*line);
        else
            continue;
        m_reported.notify_all();
    }
    const std::lock_guard lock(m_mutex);
    // Set under the lock and followed by a notify, so an ask() that is waiting sees the end
    // instead of running to its deadline.
    m_ended = true;
    m_reported.notify_all();
}

std::string UsbChipFarEnd::ask(const std::string& command, const std::string& answer) {
    if (!command.empty())
        m_program->sendLine(command);
    std::unique_lock lock(m_mutex);
    // The deadline is fixed once: spurious wake-ups and reports that don't match do not extend the
    // ten seconds.
    const auto until = std::chrono::steady_clock::now() + kAnswerTime;
    for (;;) {
        while (!m_answers.empty()) {
            std::string line = std::move(m_answers.front());
            m_answers.pop_front();
            // Answers that don't match are discarded, for example a stale "bound" while waiting
            // for "state ".
            if (startsWith(line, answer))
                return line;
        }
        // The end is checked only after the queue is empty, so an answer reported just before the
        // output ended is still returned.
        if (m_ended)
            throw std::runtime_error("lab-usb-chip --chip " + m_place.chip + " ended before \"" +
                                     answer + "\"");
        // A timeout counts only when nothing new came in; otherwise the loop drains the queue once
        // more before giving up.
        if (m_reported.wait_until(lock, until) == std::cv_status::timeout && m_answers.empty())
            throw std::runtime_error("lab-usb-chip --chip " + m_place.chip + " did not say \"" +
                                     answer + "\"");
    }
}
