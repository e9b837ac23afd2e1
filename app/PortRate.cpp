// SPDX-License-Identifier: GPL-3.0-or-later
#include "PortRate.h"

#include "ComPort.h"

// The custom entry has no fixed value, so its rate comes from the port's settings; every named
// entry gives its own value.
int portRate(const TComPort& port) {
    return port.baudRate() == TBaudRate::brCustom ? port.settings().customBaudRate
                                                  : baudRateValue(port.baudRate());
}

void runPortAt(TComPort& port, int rate) {
    // Named entries are searched first, so a rate a picker lists, such as 9600, is set as that
    // entry and never as a custom rate.
    for (int i = 0; i < kBaudRateCount; ++i) {
        const auto named = static_cast<TBaudRate>(i);
        if (named != TBaudRate::brCustom && baudRateValue(named) == rate) {
            port.setBaudRate(named);
            return;
        }
    }
    // The custom rate is stored in the settings before brCustom is chosen.
    TComSettings settings = port.settings();
    settings.customBaudRate = rate;
    port.setSettings(settings);
    port.setBaudRate(TBaudRate::brCustom);
}
