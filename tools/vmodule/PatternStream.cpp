// SPDX-License-Identifier: GPL-3.0-or-later
#include "PatternStream.h"

#include "LineWriter.h"
#include "ModuleTerminal.h"
#include "Wakeup.h"

#include <algorithm>
#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// The most bytes built and written in one go; with a count, the last piece is cut to what is left.
constexpr std::size_t kStreamChunk = 4096;
// How long to wait between looks while the host has the port closed or pacing has run ahead.
constexpr int kStreamIdleMs = 20;

} // namespace

void PatternStream::run(const std::string& pattern, std::size_t totalBytes,
                        const Wakeup& stop) const {
    std::size_t offset = 0;
    std::string chunk;
    // At the line's rate: what went out since `paceStart` is due no earlier than ten
    // bits a byte after it.
    auto paceStart = Clock::now();
    std::size_t pacedBytes = 0;
    while (!stop.isSignalled()) {
        const std::size_t sent = streamed.load();
        // `streamed` counts what this run wrote, and the caller sets it to 0 before a new stream
        // starts.
        if (totalBytes != 0 && sent >= totalBytes) {
            return;
        }
        if (!terminal.hostHasOpen()) {
            stop.sleepFor(kStreamIdleMs);
            continue;
        }
        std::size_t size =
            totalBytes == 0 ? kStreamChunk : std::min(kStreamChunk, totalBytes - sent);
        // Pacing caps each piece at rate/500 bytes, a fiftieth of a second at ten bits a byte: at
        // 9600 that is 19 bytes, and at rates under 500 it is 1 byte.
        if (atLineRate) {
            const int rate = std::max(terminal.hostRate(), 10);
            const auto now = Clock::now();
            // Worked example: at 9600, 960 paced bytes are due 960 * 10,000,000 / 9600 = 1,000,000
            // µs, one second after `paceStart`; the floor of 10 on the rate keeps this division
            // from being by zero.
            const auto due = paceStart + std::chrono::microseconds(pacedBytes * 10'000'000ULL /
                                                                   static_cast<unsigned>(rate));
            if (due > now + milliseconds(kStreamIdleMs)) {
                stop.sleepFor(kStreamIdleMs);
                continue;
            }
            if (due < now - milliseconds(100)) { // idle a while: start afresh
                paceStart = now;
                pacedBytes = 0;
            }
            // A fiftieth of a second's worth at a time.
            size = std::min(size, std::max<std::size_t>(1, static_cast<unsigned>(rate) / 500));
        }
        chunk.clear();
        for (std::size_t i = 0; i < size; ++i) {
            // The piece runs on cyclically from `offset`, so the pattern carries on from wherever
            // the last write stopped.
            chunk.push_back(pattern[(offset + i) % pattern.size()]);
        }
        const std::size_t written = line.write(line.onLine(chunk), &stop, std::nullopt);
        // Advanced by what was written, not by `size`, so the bytes the line did not take are
        // built again at the head of the next piece.
        offset = (offset + written) % pattern.size();
        streamed += written;
        pacedBytes += written;
    }
}
