// SPDX-License-Identifier: GPL-3.0-or-later
#include "ClosingDrain.h"

#include "BaudRate.h"

#include <algorithm>

void ClosingDrain::written(std::size_t bytes, Clock::time_point now) {
    if (m_rate == 0 || bytes == 0)
        return;
    const auto onWire = lineTime(bytes, m_rate);
    m_lineIdleAt = std::max(m_lineIdleAt, now) + onWire + onWire / 4;
}

bool ClosingDrain::sleepNeedless(Clock::time_point now) const {
    // A margin for the bus and the driver beyond the wire itself.
    constexpr std::chrono::milliseconds kMargin{50};
    return m_rate > 0 && m_rate < kSlowestUnaffectedRate && now >= m_lineIdleAt + kMargin;
}
