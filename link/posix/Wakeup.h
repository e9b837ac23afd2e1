// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// An eventfd a thread can poll on to learn that it should stop waiting. Once
// signalled it stays readable until reset, so every waiter sees it.
class Wakeup {
public:
    Wakeup();
    ~Wakeup();
    Wakeup(const Wakeup&) = delete;
    Wakeup& operator=(const Wakeup&) = delete;

    int fd() const { return m_fd; }
    void signal();
    void reset();
    bool isSignalled() const;
    // Sleeps up to `milliseconds`; true when woken by signal().
    bool sleepFor(int milliseconds) const;

private:
    int m_fd;
};
