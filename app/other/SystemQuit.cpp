// SPDX-License-Identifier: GPL-3.0-or-later
// Systems without POSIX signals: no request to catch here. The window's own close
// still releases the port, and the system releases the device with the process.
#include "SystemQuit.h"

struct SystemQuit::Requests {};

// By value as the header declares it: the POSIX implementation keeps the function; here
// it goes unused.
// NOLINTNEXTLINE(performance-unnecessary-value-param)
SystemQuit::SystemQuit(std::function<void()>) {}

SystemQuit::~SystemQuit() = default;
