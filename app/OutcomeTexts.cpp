// SPDX-License-Identifier: GPL-3.0-or-later
#include "OutcomeTexts.h"

#include "CommandSet.h"
#include "LineText.h"

namespace OutcomeTexts {

namespace {

// The reply is turned into line bytes and then into their quoted form, which becomes a QString
// through fromStdString as UTF-8.
QString quoted(const std::u16string& reply) {
    return QString::fromStdString(quotedLineBytes(textToLineBytes(reply)));
}

QString label(CommandSet set) {
    return QString::fromLatin1(commandSetLabel(set));
}

// For example, 9600 gives "9600 baud".
QString baud(int rate) {
    return QStringLiteral("%1 baud").arg(rate);
}

QString whatWasAsked(Outcomes::Setting setting) {
    switch (setting) {
    case Outcomes::Setting::Name:
        return QStringLiteral("the new name");
    case Outcomes::Setting::Pin:
        return QStringLiteral("the new PIN");
    case Outcomes::Setting::ModuleRate:
        return QStringLiteral("the new baud rate");
    }
    // A value outside the enumerators gives an empty text.
    return {};
}

QString effect(const Outcomes::OtherSetReply& shown) {
    using Effect = Outcomes::OtherSetReply::Effect;
    switch (shown.effect) {
    case Effect::TookName:
        return QStringLiteral("it took the name as asked.");
    case Effect::TookOtherName:
        return QStringLiteral("it took another name than the one asked.");
    case Effect::KeptRate:
        return QStringLiteral("it kept its baud rate.");
    case Effect::StoredRate:
        // With a rate of 9600 this reads "it stored 9600 baud for its next power-up."; without a
        // rate, the rate is said to lie outside the table.
        return shown.rate
                   ? QStringLiteral("it stored %1 for its next power-up.").arg(baud(*shown.rate))
                   : QStringLiteral("it stored a rate outside its table for its next "
                                    "power-up.");
    case Effect::RunsAtRate:
        // A missing rate is shown as 0 baud.
        return QStringLiteral("it runs at %1 now.").arg(baud(shown.rate.value_or(0)));
    }
    return {};
}

// Every non-empty mend text starts with a space, because otherSetReply() places it straight after
// the effect sentence.
QString mend(const Outcomes::OtherSetReply& shown, const std::optional<Outcomes::Mended>& mended) {
    using Mend = Outcomes::OtherSetReply::Mend;
    switch (shown.mend) {
    case Mend::NotNeeded:
        return {};
    case Mend::NotPossible:
        return QStringLiteral(" It can't be set back: %1, the line's rate, is not in its table.")
            .arg(baud(shown.lineRate));
    case Mend::Done:
        // A Mended outcome, when present, supplies the rate and the command sent. Without one, the
        // line's rate is used and the parentheses stay empty.
        return QStringLiteral(" It was set back to %1, the line's rate, at once (%2).")
            .arg(baud(mended ? mended->rate : shown.lineRate),
                 mended ? quoted(mended->command) : QString());
    case Mend::Failed:
        return QStringLiteral(" Setting it back to %1, the line's rate, failed: check its rate "
                              "before it is powered up again.")
            .arg(baud(shown.lineRate));
    }
    return {};
}

} // namespace

// For example, "value too long" becomes "Value too long.", a reason that already ends in a period
// keeps it, and an empty reason gives ".".
QString refused(const std::string& reason) {
    QString text = QString::fromStdString(reason);
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    if (!text.endsWith(u'.'))
        text += u'.';
    return text;
}

QString unexpectedReply(Outcomes::Setting setting, const Outcomes::Unexpected& unexpected) {
    // This case covers a setting that was confirmed but reads back as something else: it quotes
    // what the module holds, what was expected and its full answer.
    if (unexpected.held)
        return QStringLiteral("The module confirmed %1, but reads back %2, not %3 (it answered "
                              "%4).")
            .arg(whatWasAsked(setting), quoted(*unexpected.held), quoted(unexpected.expected),
                 quoted(unexpected.reply));
    QString text = QStringLiteral("The module did not confirm %1. It answered %2")
                       .arg(whatWasAsked(setting), quoted(unexpected.reply));
    // The reason, when there is one, follows a colon, and the sentence is closed with a period
    // either way.
    if (!unexpected.why.empty())
        text += QStringLiteral(": %1").arg(QString::fromStdString(unexpected.why));
    return text + u'.';
}

QString otherSetReply(const Outcomes::OtherSetReply& shown,
                      const std::optional<Outcomes::Mended>& mended) {
    // The multi-argument arg() fills every placeholder in one pass, so a quoted reply that itself
    // contains "%1" is not substituted again. %5 is either empty or a sentence with its own
    // leading space.
    return QStringLiteral("This module speaks %1, not %2. It answered %3: %4%5")
        .arg(label(shown.shown), label(shown.assumed), quoted(shown.reply), effect(shown),
             mend(shown, mended));
}

} // namespace OutcomeTexts
