// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "VirtualModule.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

// Virtual modules as the fault tests use them.

// A module that answers nothing, so that the test alone decides what goes on the
// line; registered under a fresh port name when `registered`.
VirtualModule::Options quietModule(bool registered = false);

// A registered port name that no other test process uses.
std::string faultLinkName();

// What a streaming module sends: no CR or LF, so that every byte received is one
// character of the answer box and the characters can be counted exactly.
inline constexpr std::string_view kStreamPattern = "0123456789abcdefghijklmnopqrstuvwxyz";

// True when `text` is the stream from its start, cut off anywhere: nothing lost,
// altered or reordered on the way.
bool followsStreamPattern(std::u16string_view text);

// What the receive path reports when the device is unplugged under it: the read
// failed, or, when it had bytes in hand, the query of the input queue did.
bool isUnplugReport(const std::string& error);

// Whether the tty at `device` is in exclusive mode, found out as an open of it finds
// out: refused with EBUSY (anyone but root), or else TIOCGEXCL. Opens and closes it;
// throws std::system_error when it can't be opened for any other reason.
bool exclusiveModeSet(const std::string& device);

// Keeps a module from reading once the host has opened the port, so that what the
// host writes piles up on the line, until release(). Give onEvent() to the
// module's options; the module waits at most `limit` (a guard against hangs).
class ReadingHold {
public:
    explicit ReadingHold(std::chrono::milliseconds limit = std::chrono::seconds(30));
    std::function<void(const VirtualModule::Event&)> onEvent() const;
    void release();

private:
    struct State {
        std::mutex mutex;
        std::condition_variable released;
        bool isReleased = false;
    };
    std::shared_ptr<State> m_state;
    std::chrono::milliseconds m_limit;
};
