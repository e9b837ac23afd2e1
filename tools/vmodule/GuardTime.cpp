// SPDX-License-Identifier: GPL-3.0-or-later
#include "GuardTime.h"

bool GuardTime::loses(Clock::time_point firstByte) const {
    // A command that began while the reply was still going out is lost too.
    return m_length.count() > 0 && m_lastReplyEnd && firstByte < *m_lastReplyEnd + m_length;
}
