// SPDX-License-Identifier: GPL-3.0-or-later
#include "FindRateCommand.h"

#include "CommandSetLimits.h"
#include "OperationTexts.h"

namespace {

// Builds the message for when every rate went unanswered. It reads front and back, so `rates` must
// not be empty. The wording follows which probes were sent: only the CR LF probe for crlf, only
// "AT" for another given set, and both for auto.
std::string nothingFound(std::optional<CommandSet> given, const std::vector<int>& rates) {
    const std::string tried = " at any rate from " + std::to_string(rates.front()) + " to " +
                              std::to_string(rates.back());
    if (given == CommandSet::CrLf)
        return "no module answered any line to \"AT\" ended by CR LF" + tried;
    if (given)
        return "no module answered \"OK\" to \"AT\"" + tried;
    return "no module answered \"OK\" to \"AT\", nor any line to \"AT\" ended by CR LF," + tried;
}

} // namespace

// Tries the rates in table order. The port is opened at the first rate that gets past the try, and
// later rates only change the rate of the open port.
ExitStatus runFindRate(ModuleDialogue& dialogue) {
    Report& report = dialogue.report();
    const std::optional<CommandSet> given = dialogue.givenSet();
    const std::vector<int> rates = CommandSetLimits::moduleRates(given);
    const bool atFirst = given != CommandSet::CrLf;
    bool first = true;
    for (const int rate : rates) {
        try {
            if (!dialogue.isOpen())
                dialogue.open(rate, atFirst ? ModuleConversation::OnOpen::Probe
                                            : ModuleConversation::OnOpen::SendNothing);
            else
                dialogue.setLineRate(rate);
        } catch (const EComPort& error) {
            // Only a failure to apply line settings skips the rate. Any other port error
            // propagates to the caller.
            if (error.operation() != OperationText::lineSettingsFailed)
                throw;
            report.skippedRate(rate, error.what());
            continue;
        }
        Conversation::FindSet how;
        // `first` stays true until some rate gets past the try. So "AT" counts as written exactly
        // when this pass opened the port with OnOpen::Probe.
        how.atWritten = atFirst && first;
        how.givenSetOnly = true;
        // Only the first probe can meet a module still deaf from its last reply.
        how.repeatSilentProbe = first;
        first = false;
        // Silence and misframed bytes at a wrong rate are no finding: the next rate is tried.
        bool answered = true;
        const ExitStatus status =
            dialogue.run([&how](Conversation& conversation) { conversation.findSet(how); },
                         [&answered](const Outcome& outcome) {
                             // Silence and Unexpected clear `answered` and return true. Any other
                             // outcome returns false and leaves `answered` set.
                             if (!std::holds_alternative<Outcomes::Silence>(outcome) &&
                                 !std::holds_alternative<Outcomes::Unexpected>(outcome))
                                 return false;
                             answered = false;
                             return true;
                         });
        if (status == ExitStatus::Interrupted)
            return status;
        // Any outcome other than silence or noise ends the search at this rate with its status,
        // including OtherCommandSet.
        if (answered) {
            report.moduleRate(rate);
            return status;
        }
    }
    report.moduleRate(std::nullopt);
    report.error(nothingFound(given, rates));
    return ExitStatus::NoReply;
}
