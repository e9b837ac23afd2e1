// SPDX-License-Identifier: GPL-3.0-or-later
#include "SetCommand.h"

#include "CommandSetLimits.h"
#include "ProbeCommand.h"
#include "TerminalText.h"

namespace {

// What set was asked to set, decoded before anything is sent.
struct SetValues {
    std::optional<std::u16string> name;
    std::optional<std::u16string> pin;
    std::optional<int> moduleRate;
};

std::optional<SetValues> decodedValues(const Invocation& invocation, Report& report) {
    SetValues values;
    values.moduleRate = invocation.moduleRate;
    const auto decoded = [&](const std::optional<std::string>& typed, const char* what,
                             std::optional<std::u16string>& into) {
        if (!typed)
            return true;
        into = textFromUtf8(*typed);
        if (!into)
            report.error(std::string("the ") + what + " is not valid UTF-8 text");
        return into.has_value();
    };
    if (!decoded(invocation.name, "name", values.name) ||
        !decoded(invocation.pin, "PIN", values.pin))
        return std::nullopt;
    return values;
}

// The first of the values `set` can't be given, said. Every value is checked before the
// first goes out, so a refusal leaves the module as it was.
std::optional<std::string> refusal(CommandSet set, const SetValues& values) {
    std::optional<std::string> why;
    if (values.name)
        why = CommandSetLimits::nameRefusal(set, *values.name);
    if (!why && values.pin)
        why = CommandSetLimits::pinRefusal(set, *values.pin);
    if (!why && values.moduleRate)
        why = CommandSetLimits::rateRefusal(set, *values.moduleRate);
    return why;
}

} // namespace

ExitStatus runSet(ModuleDialogue& dialogue) {
    Report& report = dialogue.report();
    const std::optional<SetValues> values = decodedValues(dialogue.invocation(), report);
    if (!values)
        return ExitStatus::RefusedInput;
    // What no set takes (a name beyond Latin-1, a PIN not of digits) is this program's
    // own set's refusal too, in the window's words; the rate's table waits for the set.
    SetValues everySet = *values;
    if (!dialogue.givenSet())
        everySet.moduleRate.reset();
    if (const auto why = refusal(dialogue.givenSet().value_or(CommandSet::Plain), everySet)) {
        report.error(*why);
        return ExitStatus::RefusedInput;
    }
    if (const ExitStatus status = openAndFindSet(dialogue); status != ExitStatus::Success)
        return status;
    if (const auto why = refusal(*dialogue.commandSet(), *values)) {
        report.error(*why + "; the module was sent only the probes");
        return ExitStatus::RefusedInput;
    }
    // In this order: name, PIN, module rate; the first failure ends it.
    ExitStatus status = ExitStatus::Success;
    if (values->name)
        status = dialogue.run([&](Conversation& c) { c.setName(*values->name); });
    if (status == ExitStatus::Success && values->pin)
        status = dialogue.run([&](Conversation& c) { c.setPin(*values->pin); });
    if (status == ExitStatus::Success && values->moduleRate)
        status = dialogue.run([&](Conversation& c) { c.setModuleRate(*values->moduleRate); });
    return status;
}
