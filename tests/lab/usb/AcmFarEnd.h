// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ConfigfsGadget.h"
#include "GadgetFarEnd.h"
#include "TtyBridge.h"
#include "UsbMonitor.h"

#include <memory>
#include <mutex>
#include <string>

// A board with its own USB serial port: a configfs gadget with the ACM function
// (usb_f_acm), which the host's cdc_acm driver makes a ttyACMn of. The device side
// is the gadget's ttyGS<n>, bridged to the module's pseudo-terminal. ttyGS<n> never
// shows the host's line settings, so the host's SET_LINE_CODING and
// SET_CONTROL_LINE_STATE requests are read from usbmon, and the module's line is set
// to the host's rate before the bytes that follow it are carried.
class AcmFarEnd : public GadgetFarEnd {
public:
    struct Place {
        std::string udc = "dummy_udc.0";
        std::string gadgetName = "quenlo-acm";
        GadgetIdentity identity;
        // false: the board never reads what the host sends (the line fills up)
        bool readsHost = true;
    };

    AcmFarEnd(Place place, const std::string& modulePty);
    ~AcmFarEnd() override;

    const std::string& udc() const override { return m_place.udc; }
    void plug() override;
    void unplug() override;
    HostLineState hostLine() override;

private:
    // What usbmon recorded since the last call; on the bridge's thread (with the
    // module's descriptor, -1 elsewhere) the module's line follows the host's rate.
    void takeRequests(int modulePty);

    Place m_place;
    ConfigfsGadget m_gadget;
    std::string m_gadgetTty; // /dev/ttyGS<n>
    std::mutex m_lineMutex;
    UsbMonitor m_monitor;
    HostLineState m_line;
    long long m_moduleRate = 0; // the rate the module's line was set to
    std::unique_ptr<TtyBridge> m_bridge;
};
