// SPDX-License-Identifier: GPL-3.0-or-later
#include "ModuleFirmware.h"

#include "ModuleSetup.h"
#include "PlainCommandSet.h"

namespace {

// What a CR LF module hears of bytes sent at another rate than its own: noise, with
// no line end (high bit set), which spoils the line it joins. Firmware that moves to
// a new rate at once is reported to answer an old-rate host with noise: it still ends
// a line where the host's line end falls, and its answer to the garbled line goes out
// at its new rate.
std::string heardAtAnotherRate(std::string_view bytes, bool keepsLineEnds) {
    if (!keepsLineEnds)
        return ModuleProtocol::misframed(bytes);
    std::string heard;
    for (std::size_t start = 0; start < bytes.size();) {
        const std::size_t end = bytes.find("\r\n", start);
        heard += ModuleProtocol::misframed(bytes.substr(start, end - start));
        if (end == std::string_view::npos)
            break;
        heard += "\r\n";
        start = end + 2;
    }
    return heard;
}

} // namespace

ModuleFirmware::ModuleFirmware(const VirtualModule::Options& options)
    : m_set(options.commandSet),
      m_answers(options.answerCommands), m_crLf{.quotedPin = options.quotedPin,
                                                .uartAtOnce = options.uartAtOnce},
      m_okPlus{.queryForm = options.queryForm,
               .versionQuery = options.okPlusVersionQuery,
               .crLf = options.okPlusCrLf},
      m_keepsRate(options.keepsRate), m_state(initialState(options)) {}

std::vector<ModuleFirmware::Answer> ModuleFirmware::take(const std::string& command,
                                                         bool understood, int rateNow) {
    std::vector<Answer> answers;
    if (m_set == VirtualModule::CommandSet::CrLf) {
        for (std::string& line : m_heldLine.take(
                 understood ? command : heardAtAnotherRate(command, m_crLf.uartAtOnce))) {
            Answer answer{std::move(line), std::nullopt};
            if (m_answers) {
                std::lock_guard lock(m_mutex);
                answer.reply = CrLfCommandSet::replyToLine(answer.line, m_state, m_crLf);
            }
            answers.push_back(std::move(answer));
        }
    } else if (understood && m_answers) {
        if (auto reply = replyTo(command, rateNow))
            answers.push_back(Answer{{}, std::move(reply)});
    }
    return answers;
}

std::optional<ModuleProtocol::Reply> ModuleFirmware::replyTo(const std::string& command,
                                                             int rateNow) {
    std::lock_guard lock(m_mutex);
    if (m_set == VirtualModule::CommandSet::OkPlus)
        return OkPlusCommandSet::replyTo(command, m_state, m_okPlus);
    return PlainCommandSet::replyTo(command, m_state, rateNow, {.keepsRate = m_keepsRate});
}

ModuleState ModuleFirmware::state() const {
    std::lock_guard lock(m_mutex);
    return m_state;
}

int ModuleFirmware::rateAfterPowerCycle(int rateNow) const {
    if (m_set != VirtualModule::CommandSet::OkPlus)
        return rateNow;
    std::lock_guard lock(m_mutex);
    return m_state.storedRate;
}
