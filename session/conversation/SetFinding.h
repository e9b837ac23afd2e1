// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ConversationState.h"

// Finding a module's command set without sending anything a module of another set could
// take as a change: "AT" (the own set and the "OK+" set answer it "OK"; a CR LF module
// holds it unanswered), then the "OK+" set's version queries to tell those two apart, or,
// after silence, CR LF "AT" CR LF, which only a CR LF module answers. Once a probe has
// met a full time-out the line is known quiet, and the next waits only as long as a
// module needs to answer it.
namespace SetFinding {

// True when the set is known (SetFound), or, stopped before telling the two "OK" sets
// apart, when "OK" came (AtSetsAnswered). The other findings are said.
Script<bool> find(ConversationState& state, Conversation::FindSet how);

// After "OK" to "AT": "AT+VERS?", then "AT+VERR?", the two forms of the "OK+" set's
// version query; a module of the own set answers neither (it answers no query it
// doesn't know, and these two name nothing it could take as a value).
Script<bool> tellAtSetsApart(ConversationState& state);

} // namespace SetFinding
