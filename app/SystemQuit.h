// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <memory>

// The operating system's requests that the program end, and the ways out that would
// skip the window's close. While a SystemQuit lives, a request to end (on POSIX:
// SIGTERM, SIGINT from Ctrl+C, SIGHUP from a closed terminal or a logout) runs `quit`
// on the user-interface thread, from the message loop, so the program ends as a
// user's close ends it; a fatal signal still ends the port's exclusive mode on its
// way out. Systems without such requests get an object that does nothing.
// One at a time; made and destroyed on the user-interface thread.
class SystemQuit {
public:
    explicit SystemQuit(std::function<void()> quit);
    ~SystemQuit(); // the system's own handling is back
    SystemQuit(const SystemQuit&) = delete;
    SystemQuit& operator=(const SystemQuit&) = delete;

private:
    struct Requests;
    std::unique_ptr<Requests> m_requests;
};
