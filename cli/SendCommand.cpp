// SPDX-License-Identifier: GPL-3.0-or-later
#include "SendCommand.h"

#include "ModuleCommands.h"
#include "SilenceTexts.h"
#include "TerminalText.h"

// Decodes the typed text and refuses it unless it is UTF-8 within the Latin-1 name rule. It then
// appends the line end: the one --line-end gives, or else CR LF only when --command-set crlf was
// given. The port opens with nothing sent first, and one exchange follows. Any answer counts as
// success. On silence the error gives the timeout and, only when the command actually left, its
// likely causes.
ExitStatus runSend(ModuleDialogue& dialogue) {
    const Invocation& invocation = dialogue.invocation();
    Report& report = dialogue.report();
    const std::optional<std::u16string> text = textFromUtf8(invocation.text);
    if (!text) {
        report.error("the text is not valid UTF-8 text");
        return ExitStatus::RefusedInput;
    }
    if (!ModuleCommands::isLatin1Name(*text)) {
        report.error(utf8FromText(ModuleCommands::kTextNotLatin1));
        return ExitStatus::RefusedInput;
    }
    using LineEnd = ModuleCommands::LineEnd;
    const std::optional<CommandSet> given = dialogue.givenSet();
    // With no --line-end and auto or plain, the text goes out with no line end.
    const LineEnd lineEnd =
        invocation.lineEnd.value_or(given == CommandSet::CrLf ? LineEnd::CrLf : LineEnd::None);
    const std::u16string command = ModuleCommands::withLineEnd(*text, lineEnd);

    dialogue.open(invocation.lineRate, ModuleConversation::OnOpen::SendNothing);
    const ModuleDialogue::Reply reply = dialogue.exchange(command, invocation.replyTimeout);
    if (reply.outcome == ModuleDialogue::Reply::Outcome::Interrupted)
        return ExitStatus::Interrupted;
    if (reply.outcome == ModuleDialogue::Reply::Outcome::Answered)
        return ExitStatus::Success;
    std::string message = silenceText(invocation.replyTimeout, reply.commandLeft);
    // A text that never left the computer says nothing of what the module takes.
    if (reply.commandLeft) {
        message += ": the module may run at another rate than the line's (find-rate finds it)";
        // With auto the module may still be CR LF, so the CR LF hint appears unless a set without
        // line ends was given or the command already ended in CR LF.
        const bool setWithoutLineEnds = given && given != CommandSet::CrLf;
        if (!setWithoutLineEnds && !command.ends_with(u"\r\n"))
            message += ", or take only commands ended by CR LF (--line-end crlf)";
    }
    report.error(message + radioSilenceHint(invocation.port));
    return ExitStatus::NoReply;
}
