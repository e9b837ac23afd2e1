// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "RemoteModule.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string>

class TtyArrivals;

// A virtual module at the far end of one of the lab guest's serial devices, played
// by the lab's host (lab-host) and driven over the guest's control port. `name` is
// the guest's device (ttyS1, ttyUSB0). A new module for the USB adapter means a
// replug: the constructor returns once the new adapter can be opened.
class LabModule : public RemoteModule {
public:
    explicit LabModule(const std::string& name, Options options = {});
    ~LabModule();

    std::string devicePath() const { return "/dev/" + portName(); }

    // QEMU keeps its end of the line open all the time, so whether the host holds the
    // device is read from this process's own descriptors.
    bool waitForHostOpen(bool open, std::chrono::milliseconds timeout);

    // What the emulated chip runs at, from QEMU's trace: bits per second, and the
    // modem lines it drives.
    long long chipRate();
    struct ModemLines {
        bool dtr, rts;
    };
    ModemLines modemLines();

    // The USB adapter pulled out (hangUp()) goes back in, to the same module; returns
    // once the guest's new device can be opened.
    void plugBackIn();

    // The USB device number of the guest's adapter, if it has one now: each plug-in
    // gets a new one.
    static std::optional<int> adapterNumber(const std::string& name);

private:
    // What a plug-in of the adapter is told by: its USB device number before, and the
    // tty uevents from then on.
    struct PlugIn {
        std::optional<int> adapterBefore;
        std::unique_ptr<TtyArrivals> arrivals;
    };
    static PlugIn startPlugIn(const std::string& name);

    LabModule(std::string name, Options options, PlugIn plugIn);
    void waitForNewAdapter(PlugIn& plugIn);
};
