// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

// What the host last asked of a gadget's serial line.
struct HostLineState {
    long long rate = 0; // bits per second; 0 before the host set any
    bool dtr = false;
    bool rts = false;
};

// How a USB serial gadget's far end is made: a gadget on one of the lab's UDCs
// that carries bytes between the host and a module's pseudo-terminal (its slave,
// given at construction), set to the rate the host runs the line at, so the module
// on the master hears that rate. The ACM function with a bridge over ttyGS0 is one
// (AcmFarEnd); a program that plays a vendor's chip over FunctionFS is another, fed
// the same slave (`--far-end`), its plug and unplug and its reports of rate and
// modem lines taken from its input and output.
class GadgetFarEnd {
public:
    virtual ~GadgetFarEnd() = default; // unplugged and taken apart

    virtual const std::string& udc() const = 0;
    // Binds the gadget to its UDC: the host sees a new USB device. Returns once the
    // far end carries bytes.
    virtual void plug() = 0;
    // The gadget leaves its UDC, as a pulled plug; what the module sends meanwhile
    // is lost.
    virtual void unplug() = 0;
    // What the host set last, up to the moment of the call.
    virtual HostLineState hostLine() = 0;
};
