// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>
#include <string>

// The way to the remote module's Linux side: one request line out, its reply line
// back (both without the newline). Failures throw std::runtime_error.
class RemoteChannel {
public:
    virtual ~RemoteChannel() = default;
    virtual std::string exchange(const std::string& request) = 0;
};

// A channel of this system's own: on Windows a loopback connection to module-remote
// (QUENLO_MODULE_REMOTE = "127.0.0.1:PORT"), on Linux the lab guest's control port
// (QUENLO_MODULE_REMOTE = its device path), which every module of the process shares.
std::shared_ptr<RemoteChannel> connectToRemote();
