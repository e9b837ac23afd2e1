// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <cstddef>

// The kernel's last close of a tty sleeps for the driver's chip to empty its buffer,
// reckoned from the line's rate alone: for a PL2303 (a 256-byte buffer) 10 * 256 /
// rate seconds, at least 0.1 s, and 2 s flat at 1200 baud and below, which held up
// every Disconnect. Once what was written has had the time to leave the chip, a fast
// rate set just before the close cuts the sleep to its floor; the module notices
// nothing, as nothing is sent. Before that time the sleep is what lets the last bytes
// out, and it stays.
class ClosingDrain {
public:
    using Clock = std::chrono::steady_clock;
    // Below this the sleep is longer than its floor; the line is set to kCloseRate.
    static constexpr unsigned kSlowestUnaffectedRate = 25600;
    static constexpr unsigned kCloseRate = 115200;

    void rateSet(unsigned baudRate) { m_rate = baudRate; }
    // `bytes` handed to the driver at `now`: they are on the wire after what came
    // before them, ten bits a byte, with a quarter more for a chip's slack.
    void written(std::size_t bytes, Clock::time_point now);
    // Whether setting kCloseRate at `now` gains time and cuts nothing off.
    bool worthRaising(Clock::time_point now) const;

private:
    unsigned m_rate = 0;
    Clock::time_point m_lineIdleAt{};
};

// Sets the open tty `fd` to ClosingDrain::kCloseRate, keeping everything else; a
// failure changes nothing and the close goes on.
void raiseRateForClose(int fd);
