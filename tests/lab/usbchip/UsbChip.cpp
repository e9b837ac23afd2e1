// SPDX-License-Identifier: GPL-3.0-or-later
#include "UsbChips.h"

#include <cstdio>

// Names must match exactly; any other name returns nullptr, which the caller has to check. cp2102
// and cp2104 share one implementation and differ only by part.
std::unique_ptr<UsbChip> makeUsbChip(std::string_view name) {
    if (name == "ch341")
        return makeCh341();
    if (name == "cp2102")
        return makeCp210x(Cp210xPart::Cp2102);
    if (name == "cp2104")
        return makeCp210x(Cp210xPart::Cp2104);
    if (name == "pl2303ta")
        return makePl2303Ta();
    return nullptr;
}

// hexValue(0x21, 2) gives "0x21" and hexValue(5, 4) gives "0x0005"; a value wider than `digits`
// prints in full, and 16 bytes hold "0x", eight digits and the terminator.
std::string hexValue(unsigned value, int digits) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%0*x", digits, value);
    return text;
}

// A vendor write comes out as, for example, "type=0x40 request=0x01 value=0x0404 index=0x0000
// length=0".
std::string describeRequest(const ControlRequest& request) {
    return "type=" + hexValue(request.requestType, 2) + " request=" + hexValue(request.request, 2) +
           " value=" + hexValue(request.value, 4) + " index=" + hexValue(request.index, 4) +
           " length=" + std::to_string(request.length);
}
