// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "CommandSet.h"
#include "ModuleDialogue.h"

#include <optional>
#include <string>

// Finding a module's command set without sending anything a module of another set
// could take as a change: "AT" (this program's own set and the "OK+" set answer it
// "OK"; a CR LF module holds it unanswered), then "AT+VERS?", which only the "OK+" set
// knows, to tell those two apart, or, after silence, CR LF "AT" CR LF, which only a
// CR LF module answers. Once "AT" has met a full time-out the line is known quiet,
// and the next probe waits only as long as a module needs to answer it.
struct ProbeFinding {
    enum class Kind {
        Found,      // the module's set; with --command-set the given one
        OtherSet,   // the module showed a set other than the one given
        Unexpected, // a reply no set answers to its probe
        Silence,
        Interrupted
    };
    Kind kind = Kind::Silence;
    std::optional<CommandSet> set; // Found and OtherSet
    std::u16string reply;          // Unexpected: as received
    std::string unheard;           // Silence: which probes got nothing, for how long
    bool probesLeft = true;        // every probe left the computer within its time-out
};

enum class ProbeScope {
    CrossCheck,  // with --command-set, silence brings the other probes too
    GivenSetOnly // find-rate: the given set's probe alone
};

// Opens the port at `lineRate` and probes.
ProbeFinding openAndProbe(ModuleDialogue& dialogue, int lineRate, ProbeScope scope);
// The port already open at the rate to try (find-rate): the probe goes out now.
ProbeFinding probeAgain(ModuleDialogue& dialogue, ProbeScope scope);

// Found: says the set (Success). The others: said, as their exit status (OtherSet 5).
ExitStatus probeStatus(ModuleDialogue& dialogue, const ProbeFinding& finding);
// What probe, set and info begin with: the port opened at the invocation's line rate,
// the probes (cross-checked), and probeStatus of what they found.
ExitStatus openAndFindSet(ModuleDialogue& dialogue);
