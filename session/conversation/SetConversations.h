// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ConversationState.h"

#include <string>

// Each command set's requests, in its own commands. Each reply is checked for exactly
// what the set answers when it did what was asked, each value read back where the set
// can report it; the value is checked against the set's limits before anything goes
// out. False: the request failed, and the outcomes said why.
// The own set: replies name what was done; the version is all it reports.
namespace PlainConversation {
Script<bool> setName(ConversationState& state, std::u16string name);
Script<bool> setPin(ConversationState& state, std::u16string pin);
Script<bool> setModuleRate(ConversationState& state, int rate);
Script<bool> readInfo(ConversationState& state);
} // namespace PlainConversation

// The CR LF set: settings answer "OK" CR LF and are read back with its queries.
namespace CrLfConversation {
Script<bool> setName(ConversationState& state, std::u16string name);
Script<bool> setPin(ConversationState& state, std::u16string pin);
Script<bool> setModuleRate(ConversationState& state, int rate);
Script<bool> readInfo(ConversationState& state);
} // namespace CrLfConversation

// The "OK+" set: settings answer "OK+Set:<value>"; its rate is a code of its own table.
namespace OkPlusConversation {
Script<bool> setName(ConversationState& state, std::u16string name);
Script<bool> setPin(ConversationState& state, std::u16string pin);
Script<bool> setModuleRate(ConversationState& state, int rate);
Script<bool> readInfo(ConversationState& state);
// The value the module holds for `setting`, asked and checked against `value`.
Script<bool> readBack(ConversationState& state, Outcomes::Setting setting, std::u16string value);
} // namespace OkPlusConversation

// The own set's first name: "AT+NAME<name>" is the same text in the own set and the
// "OK+" set, so before they are told apart it goes out as it stands and its reply
// ("OKsetname" or "OK+Set:<name>") tells them apart.
Script<bool> setNameOnAtSets(ConversationState& state, std::u16string name);
