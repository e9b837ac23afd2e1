// SPDX-License-Identifier: GPL-3.0-or-later
#include "Watchdog.h"

#include <cstdio>
#include <cstdlib>

// m_thread is declared after the mutex, condition and flag, so they exist before the thread uses
// them; the predicate covers a destructor that ran before the wait began.
Watchdog::Watchdog(std::string what, std::chrono::seconds limit)
    : m_thread([this, what = std::move(what), limit] {
          std::unique_lock lock(m_mutex);
          if (!m_done.wait_for(lock, limit, [this] { return m_returned; })) {
              std::fprintf(stderr, "HANG: %s did not return within %lld s\n", what.c_str(),
                           static_cast<long long>(limit.count()));
              std::abort();
          }
      }) {}

// The flag is set under the mutex so the thread cannot miss it between its check and its wait;
// join makes destruction wait for the thread.
Watchdog::~Watchdog() {
    {
        std::lock_guard lock(m_mutex);
        m_returned = true;
    }
    m_done.notify_all();
    m_thread.join();
}
