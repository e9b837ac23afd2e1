// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <cstddef>

// The kernel's last close of a tty sleeps for the driver's chip to empty its buffer,
// reckoned from the line's rate alone: for a PL2303 (a 256-byte buffer) 10 * 256 /
// rate seconds, at least 0.1 s, and 2 s flat at 1200 baud and below, which held up
// every Disconnect. That sleep lets the last bytes written out; once they have had the
// time to leave the chip, it is needless and the close may cut it short. Before that,
// it stays.
class ClosingDrain {
public:
    using Clock = std::chrono::steady_clock;
    // At and above this the sleep is at its floor: not worth cutting.
    static constexpr unsigned kSlowestUnaffectedRate = 25600;

    void rateSet(unsigned baudRate) { m_rate = baudRate; }
    // `bytes` handed to the driver at `now`: they are on the wire after what came
    // before them, ten bits a byte, with a quarter more for a chip's slack.
    void written(std::size_t bytes, Clock::time_point now);
    // Whether a close at `now` may cut the sleep: it would be long, and what was
    // written has left the chip.
    bool sleepNeedless(Clock::time_point now) const;

private:
    unsigned m_rate = 0;
    Clock::time_point m_lineIdleAt{};
};
