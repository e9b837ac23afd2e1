// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ModuleProtocol.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <optional>
#include <string>

class LineWriter;
class Wakeup;

// The module's answers, sent the way a module sends them: at the rate it ran at when
// the command came (a baud command's new rate holds only after its reply), whole or
// in pieces a pause apart.
class ReplySender {
public:
    struct Sent {
        std::string text; // as the module meant it
        int rate;         // the module's rate it went out at
        // Taken just before the last piece was written: the host can't have had the
        // reply's end earlier, so a pause the module counts from here is never longer
        // than the one the host sees, however late this thread runs after the write.
        std::chrono::steady_clock::time_point lastPieceAt;
    };

    // pieceSize 0: the whole reply at once. `stop` ends a pause between pieces.
    ReplySender(LineWriter& line, const Wakeup& stop, std::atomic<int>& moduleRate,
                std::size_t pieceSize, std::chrono::milliseconds pause)
        : m_line(line), m_stop(stop), m_moduleRate(moduleRate), m_pieceSize(pieceSize),
          m_pause(pause) {}

    // Sends the reply (a baud command's new rate taking hold after it); nothing when
    // the module stopped before the whole reply was out.
    std::optional<Sent> send(const ModuleProtocol::Reply& reply);

private:
    LineWriter& m_line;
    const Wakeup& m_stop;
    std::atomic<int>& m_moduleRate;
    std::size_t m_pieceSize;
    std::chrono::milliseconds m_pause;
};
