// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What quenlo-btctl's exit status says; the manual page lists the same.
enum class ExitStatus {
    Success = 0,
    NoReply = 1,      // the module did not answer, or not with "OK"
    UsageError = 2,   // a bad command line
    PortError = 3,    // the port failed (the error names the system's error number)
    RefusedInput = 4, // a name, PIN or text the module can't be given; nothing was sent
    // The module answered only the probe ended by CR LF: it takes another command set,
    // to which nothing but the probes was sent
    OtherCommandSet = 5,
    Interrupted = 130 // Ctrl+C (SIGINT, SIGTERM, SIGHUP); the port was closed first
};

inline int exitCode(ExitStatus status) {
    return static_cast<int>(status);
}
