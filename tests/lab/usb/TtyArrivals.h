// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <set>
#include <string>

// The kernel's word that a tty it has just made can be opened. A driver that makes its
// ttys as its devices come (usb-serial, cdc_acm) registers each one in two steps
// (tty_register_device_attr): the device first, which puts the node into devtmpfs and
// the folder into /sys/class/tty, then the character device behind the node, and only
// then the tty's "add" uevent goes out. An open between the two steps finds no
// character device for the node and fails with ENXIO, which a slow guest shows now
// and then. So a test that plugs a device in waits for that uevent, not for the node.
//
// It listens from construction on: make one before the plug-in it is to see.
class TtyArrivals {
public:
    TtyArrivals(); // throws std::system_error when the kernel's uevents can't be read
    ~TtyArrivals();
    TtyArrivals(const TtyArrivals&) = delete;
    TtyArrivals& operator=(const TtyArrivals&) = delete;

    // Whether tty `name` (ttyUSB0, not its path) was added since construction and not
    // removed after, waiting up to `timeout` for it. Throws std::runtime_error when the
    // kernel dropped uevents, as nothing can be told then.
    bool waitFor(const std::string& name, std::chrono::milliseconds timeout);

private:
    void readWaiting();

    int m_socket = -1;
    std::set<std::string> m_present; // ttys whose last uevent since construction was "add"
};
