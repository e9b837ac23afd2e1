// SPDX-License-Identifier: GPL-3.0-or-later
// The CR LF set: each setting answers "OK" CR LF and is read back with its query.
#include "CrLfCommands.h"
#include "LatinDigits.h"
#include "ModuleReplies.h"
#include "SetSteps.h"

namespace {

using Query = CrLfCommands::Query;

// Firmware that wants the PIN in quotes answers the plain form with this error.
constexpr char16_t kQuotedPinWanted[] = u"1D";

// "OK" CR LF to `command`; a PIN refused for want of quotes goes again quoted.
ExitStatus setting(ModuleDialogue& dialogue, const std::u16string& command,
                   const std::u16string* quotedPin = nullptr) {
    ModuleDialogue::Heard heard = dialogue.ask(command);
    if (heard.answered() && quotedPin && ModuleReplies::isCrLfError(heard.text, kQuotedPinWanted))
        heard = dialogue.ask(CrLfCommands::setQuotedPin(*quotedPin));
    if (!heard.answered())
        return heard.status;
    if (!ModuleReplies::isCrLfOk(heard.text))
        return dialogue.unexpected(heard.text);
    return ExitStatus::Success;
}

ExitStatus readBackValue(ModuleDialogue& dialogue, Query query,
                         const std::vector<std::u16string_view>& keys,
                         const std::u16string& expected) {
    return readBack(
        dialogue, CrLfCommands::query(query),
        [&keys](const std::u16string& reply) { return ModuleReplies::crLfValue(reply, keys); },
        expected);
}

} // namespace

ExitStatus setOnCrLf(ModuleDialogue& dialogue, const SetValues& values) {
    ExitStatus status = ExitStatus::Success;
    if (values.name) {
        status = setting(dialogue, CrLfCommands::setName(*values.name));
        if (status == ExitStatus::Success)
            status = readBackValue(dialogue, Query::Name, {u"NAME"}, *values.name);
    }
    if (status == ExitStatus::Success && values.pin) {
        status = setting(dialogue, CrLfCommands::setPin(*values.pin), &*values.pin);
        // "+PSWD:<pin>", or "+PIN:"<pin>"" from the firmware that wants it quoted.
        if (status == ExitStatus::Success)
            status = readBackValue(dialogue, Query::Pin, {u"PSWD", u"PIN"}, *values.pin);
    }
    if (status != ExitStatus::Success || !values.moduleRate)
        return status;
    const int rate = *values.moduleRate;
    status = setting(dialogue, CrLfCommands::setUart(rate));
    if (status == ExitStatus::Success)
        status = readBackValue(dialogue, Query::Uart, {u"UART"}, digitsOf(rate) + u",0,0");
    if (status == ExitStatus::Success)
        dialogue.report().note("the module's data mode runs at " + std::to_string(rate) +
                               " baud; its command mode keeps its rate, so give --baud " +
                               std::to_string(dialogue.lineRate()) + " for its commands as before");
    return status;
}
