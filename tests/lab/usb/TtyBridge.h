// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Wakeup.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

// Carries bytes both ways between a gadget's tty (ttyGS0: the host's line seen from
// the device) and a module's pseudo-terminal slave, on a thread of its own. Both are
// raw. The gadget's tty is attached while the gadget is plugged in; detached, or hung
// up by an unplug, what the module sends is read and dropped, as a line with nothing
// at its end loses it. `beforeEachPass` runs on the bridge's thread before bytes are
// carried, with the module's descriptor, so a rate the host set before it wrote
// reaches the module's line first.
class TtyBridge {
public:
    TtyBridge(const std::string& modulePty, std::function<void(int modulePty)> beforeEachPass,
              bool readsHost = true);
    ~TtyBridge();
    TtyBridge(const TtyBridge&) = delete;
    TtyBridge& operator=(const TtyBridge&) = delete;

    // Opens `gadgetTty` raw and carries bytes over it from now on.
    void attach(const std::string& gadgetTty);
    void detach();

private:
    void run();
    void pass(short gadgetEvents, short ptyEvents);
    void dropGadget();

    int m_pty = -1;
    std::function<void(int)> m_beforeEachPass;
    bool m_readsHost;
    std::mutex m_mutex; // the gadget's descriptor and the buffers
    int m_gadget = -1;
    std::string m_toHost;
    std::string m_toModule;
    std::atomic<bool> m_stop{false};
    Wakeup m_wake;
    std::thread m_thread;
};
