// SPDX-License-Identifier: GPL-3.0-or-later
// Systems without POSIX signals: no request to catch here. The window's own close
// still releases the port, and the system releases the device with the process.
#include "SystemQuit.h"

struct SystemQuit::Requests {};

SystemQuit::SystemQuit(std::function<void()>) {}

SystemQuit::~SystemQuit() = default;
