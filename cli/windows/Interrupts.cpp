// SPDX-License-Identifier: GPL-3.0-or-later
#include "Interrupts.h"

#include <mutex>

#include <windows.h>

// The console runs its control handler on a thread of its own, so the callback
// is ordinary code already. Returning TRUE keeps the process from ending there; for
// a close event Windows ends it once the handler returns, so the handler waits a
// little for the program to close its port.
struct InterruptWatch::Impl {
    std::function<void()> onInterrupt;
};

namespace {
std::mutex handlerMutex;
const std::function<void()>* activeCallback = nullptr; // guarded by handlerMutex

BOOL WINAPI consoleControl(DWORD event) {
    {
        std::lock_guard lock(handlerMutex);
        if (activeCallback == nullptr)
            return FALSE;
        (*activeCallback)();
    }
    if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT)
        Sleep(2000);
    return TRUE;
}
} // namespace

InterruptWatch::InterruptWatch(std::function<void()> onInterrupt)
    : m_impl(new Impl{std::move(onInterrupt)}) {
    {
        std::lock_guard lock(handlerMutex);
        activeCallback = &m_impl->onInterrupt;
    }
    SetConsoleCtrlHandler(&consoleControl, TRUE);
}

InterruptWatch::~InterruptWatch() {
    SetConsoleCtrlHandler(&consoleControl, FALSE);
    {
        std::lock_guard lock(handlerMutex);
        activeCallback = nullptr;
    }
    delete m_impl;
}
