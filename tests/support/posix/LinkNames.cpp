// SPDX-License-Identifier: GPL-3.0-or-later
#include "LinkNames.h"

#include <atomic>

#include <unistd.h>

std::string uniqueLinkName(std::string_view purpose) {
    // The process id separates parallel test processes; the atomic counter separates calls and
    // threads within one.
    static std::atomic<int> counter{0};
    return "btconfig-" + std::string(purpose) + "-" + std::to_string(::getpid()) + "-" +
           std::to_string(++counter);
}
