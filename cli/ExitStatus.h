// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What quenlo-btctl's exit status says; the manual page lists the same.
enum class ExitStatus {
    Success = 0,
    // The module did not answer, or not with what its set answers when it did what was
    // asked; a value read back that differs
    NoReply = 1,
    UsageError = 2, // a bad command line
    PortError = 3,  // the port failed (the error names the system's error number)
    // A name, PIN, rate or text the module's command set can't be given; nothing was
    // sent, or only the probes that found the set
    RefusedInput = 4,
    // The module takes another command set than the one given with --command-set; it
    // was sent only the probes, or the command whose reply showed it (mended where it
    // changed something)
    OtherCommandSet = 5,
    Interrupted = 130 // Ctrl+C (SIGINT, SIGTERM, SIGHUP); the port was closed first
};

inline int exitCode(ExitStatus status) {
    return static_cast<int>(status);
}
