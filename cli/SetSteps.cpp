// SPDX-License-Identifier: GPL-3.0-or-later
#include "SetSteps.h"

#include "ShownText.h"

// Helpers the per-set setters share. revealedSet records the set a reply's form shows, says what
// was done, and returns OtherCommandSet when --command-set was given, else NoReply. readBack asks
// a query and compares the value its parser finds with the value just set.
ExitStatus revealedSet(ModuleDialogue& dialogue, const std::u16string& reply, CommandSet actual,
                       const std::string& done) {
    Report& report = dialogue.report();
    report.commandSet(actual);
    // Tells whether the mistaken set came from the command line or from the probe.
    const std::string given =
        dialogue.givenSet() ? " given with --command-set" : " the probe found";
    report.error("the module answered " + quotedLineText(reply) + " as a module of " +
                 std::string(commandSetLabel(actual)) + " does, not of " +
                 std::string(commandSetLabel(dialogue.commandSet())) + given + "; " + done +
                 "; nothing more of what was asked went out (--command-set " +
                 std::string(commandSetName(actual)) + " talks to it)");
    return dialogue.givenSet() ? ExitStatus::OtherCommandSet : ExitStatus::NoReply;
}

ExitStatus readBack(ModuleDialogue& dialogue, const std::u16string& query,
                    const std::function<std::optional<std::u16string>(const std::u16string&)>& read,
                    const std::u16string& expected) {
    const ModuleDialogue::Heard heard = dialogue.ask(query);
    if (!heard.answered())
        return heard.status;
    const std::optional<std::u16string> value = read(heard.text);
    // A reply read can't parse is reported as unexpected as it stands.
    if (!value)
        return dialogue.unexpected(heard.text);
    // A reply that parses to another value is unexpected, with both values quoted.
    if (*value != expected)
        return dialogue.unexpected(heard.text, "read back, the module holds " +
                                                   quotedLineText(*value) + ", not " +
                                                   quotedLineText(expected));
    return ExitStatus::Success;
}
