// SPDX-License-Identifier: GPL-3.0-or-later
#include "ReplySender.h"

#include "LineWriter.h"
#include "Wakeup.h"

std::optional<ReplySender::Sent> ReplySender::send(const ModuleProtocol::Reply& reply) {
    // The reply leaves at the old rate; the new one holds from then on.
    const int sentAt = m_moduleRate.load();
    const std::string line = m_line.onLine(reply.text);
    if (reply.newRate != 0) {
        m_moduleRate = reply.newRate;
    }
    // Example: with a piece size of 1, "OK" goes out as two writes, one pause apart.
    const std::size_t piece = m_pieceSize == 0 ? line.size() : m_pieceSize;
    auto lastPieceAt = LineWriter::Clock::now();
    for (std::size_t at = 0; at < line.size(); at += piece) {
        // A stop during a pause ends the send with nothing returned. The rest is never written,
        // and a new rate has already taken hold.
        if (at != 0 && m_stop.sleepFor(static_cast<int>(m_pause.count()))) {
            return std::nullopt;
        }
        lastPieceAt = LineWriter::Clock::now();
        // Each piece gets its own send timeout, counted from when that piece starts.
        m_line.write(std::string_view(line).substr(at, piece), nullptr,
                     lastPieceAt + LineWriter::kSendTimeout);
    }
    return Sent{reply.text, sentAt, lastPieceAt};
}
