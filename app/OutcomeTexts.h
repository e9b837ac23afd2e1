// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Outcomes.h"

#include <QString>

#include <optional>
#include <string>

// What the window's boxes say of a setting that did not go as asked. A reply is
// shown in quotes with its bytes exact: CR, LF and every byte outside printable
// ASCII as \xNN.
namespace OutcomeTexts {

// A value the module's set can't take, refused before anything went out: the
// set's reason as a sentence.
QString refused(const std::string& reason);

// A reply that is not the set's confirmation of `setting`, or a value read back
// that differs from the one set.
QString unexpectedReply(Outcomes::Setting setting, const Outcomes::Unexpected& unexpected);

// A reply in another set's form: what the module did with the command and, where it
// was needed, how it was set back (`mended`, which came before it).
QString otherSetReply(const Outcomes::OtherSetReply& shown,
                      const std::optional<Outcomes::Mended>& mended);

} // namespace OutcomeTexts
