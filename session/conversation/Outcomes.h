// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "CommandSet.h"

#include <chrono>
#include <optional>
#include <string>
#include <variant>
#include <vector>

// What a module conversation tells its driver, in the order it happened. Texts on the
// line are one character per byte, as received; reasons are plain ASCII.
namespace Outcomes {

enum class Setting { Name, Pin, ModuleRate };

// A command written and what came back: the reply, or nothing within its wait.
struct Exchanged {
    std::u16string sent;
    std::optional<std::u16string> reply;
    int lineRate = 0;
    bool commandLeft = true; // the command left the computer within its write time-out
};

// The driver sets the port to `rate` now, before it writes anything more.
struct LineRate {
    int rate = 0;
};

// The module's set: found by the probes, or the given one, trusted as it answered.
struct SetFound {
    CommandSet set = CommandSet::Plain;
};

// "OK" to "AT": the own set or the "OK+" set, not yet told apart. The finding stops
// here when asked to (FindSet::stopBeforeTellingApart) until a request needs to know.
struct AtSetsAnswered {};

// The probes found another set than the given one; nothing but probes went out.
struct OtherSet {
    CommandSet found = CommandSet::Plain;
    CommandSet given = CommandSet::Plain;
};

// A reply that is not what the set answers to the command; `why` says more, or is
// empty. A value read back that differs comes with what the module holds.
struct Unexpected {
    std::u16string reply;
    std::string why;
    std::optional<std::u16string> held; // read back instead of `expected`
    std::u16string expected;
};

// Nothing came back. After the probes, each one met by silence and its wait; after a
// command, the probes list is empty.
struct Silence {
    // "AT"; CR LF "AT" CR LF (the CR LF set's); "AT" CR LF (an "OK+" module that wants
    // each command ended by CR LF)
    enum class Probe { At, LineEnd, AtLineEnded };
    struct Unheard {
        Probe probe = Probe::At;
        std::chrono::milliseconds waited{0};
    };
    std::vector<Unheard> probes;
    bool commandLeft = true;
};

// A setting the set's own reply confirmed, so taken. `value` as asked (a rate in
// digits). How the read-back went:
struct Confirmed {
    enum class ReadBack {
        NotReported, // the set has no query for it (the own set)
        Matched,     // the query gave the value back
        Refused,     // the module refused the query (`readBackReply`, e.g. "ERROR:(0)")
        Noise        // the module moved to the new rate at once: bytes, no reply
    };
    Setting setting = Setting::Name;
    std::u16string value;
    ReadBack readBack = ReadBack::NotReported;
    std::u16string readBackReply; // Refused and Noise: as received
    bool readAtNewRate = false;   // the query went out at the module's new rate
};

// A rate command that went to a module of another set was undone: `command` restores
// `rate`, the rate the line runs at (the "OK+" set: from its next power-up).
struct Mended {
    CommandSet set = CommandSet::Plain;
    std::u16string command;
    int rate = 0;
    std::optional<int> hadStored; // the "OK+" set: the rate it had stored, if in its table
    int ranAt = 0;                // the own set: the rate it ran at before the mend
};

// A reply in the form of another set than the one the command went out in. Nothing
// more of the request goes out (after a mend, when one was needed).
struct OtherSetReply {
    enum class Effect {
        TookName,      // the name as asked
        TookOtherName, // another name
        KeptRate,      // the own set: it kept its rate
        StoredRate,    // the "OK+" set: `rate` stored for its next power-up
        RunsAtRate     // the own set: runs at `rate` now
    };
    enum class Mend {
        NotNeeded,
        NotPossible, // the line's rate is not in the set's table
        Done,        // Mended came before this
        Failed
    };
    CommandSet shown = CommandSet::Plain;   // the set the reply is of
    CommandSet assumed = CommandSet::Plain; // the set the command went out in
    std::u16string reply;
    Effect effect = Effect::TookName;
    std::optional<int> rate; // StoredRate (nothing: a code outside its table), RunsAtRate
    Mend mend = Mend::NotNeeded;
    int lineRate = 0;
};

// A value the set can't take, refused before anything of the request went out.
struct Refused {
    std::string reason;
};

// One value the module reported: `text` as received, or a rate as `number`.
struct InfoValue {
    std::string key; // "name", "pin", "uart", "version", "address", "role", "rate"
    std::u16string text;
    std::optional<int> number;
};

// The request ended; every outcome of it came before this.
struct Done {};

} // namespace Outcomes

using Outcome =
    std::variant<Outcomes::Exchanged, Outcomes::LineRate, Outcomes::SetFound,
                 Outcomes::AtSetsAnswered, Outcomes::OtherSet, Outcomes::Unexpected,
                 Outcomes::Silence, Outcomes::Confirmed, Outcomes::Mended, Outcomes::OtherSetReply,
                 Outcomes::Refused, Outcomes::InfoValue, Outcomes::Done>;
