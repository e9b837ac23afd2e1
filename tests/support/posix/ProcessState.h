// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <chrono>
#include <string>

#include <sys/types.h>

// This process as the kernel sees it, read from /proc/self.

int openDescriptorCount();

// How many descriptors of this process are open on `path`.
int openDescriptorsOn(const std::string& path);

// How many descriptors are open on the device at `path`, counting those whose
// device has gone meanwhile: an unplugged pseudo-terminal reads as "<path> (deleted)".
int descriptorsOnDevice(const std::string& path);
// Waits until this process holds the device at `path` open (`open`) or not at all;
// false after the time-out. For far ends that keep their side open all the time, so
// that only the host's own descriptors tell whether it has the port.
bool waitForDescriptorsOnDevice(const std::string& path, bool open,
                                std::chrono::milliseconds timeout);

// Waits until `thread` names a thread (is no longer 0) and that thread sleeps in
// the kernel, as a write does while it waits for room on a full line. False after
// the time-out (an upper bound against hangs).
bool waitUntilAsleep(const std::atomic<pid_t>& thread, std::chrono::milliseconds timeout);
