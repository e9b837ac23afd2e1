// SPDX-License-Identifier: GPL-3.0-or-later
#include "FindRateCommand.h"

#include "CommandSetProbe.h"
#include "ModuleRates.h"
#include "OperationTexts.h"

namespace {

std::string nothingFound(std::optional<CommandSet> given) {
    const std::string rates = " at any rate from 1200 to 115200";
    if (given == CommandSet::CrLf)
        return "no module answered any line to \"AT\" ended by CR LF" + rates;
    if (given)
        return "no module answered \"OK\" to \"AT\"" + rates;
    return "no module answered \"OK\" to \"AT\", nor any line to \"AT\" ended by CR LF," + rates;
}

} // namespace

ExitStatus runFindRate(ModuleDialogue& dialogue) {
    Report& report = dialogue.report();
    for (const int rate : ModuleRates::kRates) {
        ProbeFinding finding;
        try {
            if (!dialogue.isOpen()) {
                finding = openAndProbe(dialogue, rate, ProbeScope::GivenSetOnly);
            } else {
                dialogue.setLineRate(rate);
                finding = probeAgain(dialogue, ProbeScope::GivenSetOnly);
            }
        } catch (const EComPort& error) {
            if (error.operation() != OperationText::lineSettingsFailed)
                throw;
            report.skippedRate(rate, error.what());
            continue;
        }
        switch (finding.kind) {
        case ProbeFinding::Kind::Found:
        case ProbeFinding::Kind::OtherSet:
        case ProbeFinding::Kind::Interrupted: {
            const ExitStatus status = probeStatus(dialogue, finding);
            if (status != ExitStatus::Interrupted)
                report.moduleRate(rate);
            return status;
        }
        case ProbeFinding::Kind::Unexpected:
        case ProbeFinding::Kind::Silence:
            break;
        }
    }
    report.moduleRate(std::nullopt);
    report.error(nothingFound(dialogue.givenSet()));
    return ExitStatus::NoReply;
}
