// SPDX-License-Identifier: GPL-3.0-or-later
#include "PortDetails.h"

#include "RegistryPortList.h"

std::vector<PortDescription> describeSerialPorts() {
    return describeRegistryPorts(HKEY_LOCAL_MACHINE, serialDeviceMapKey);
}

// Reads the registry anew on each call, then looks `port` up in that list.
bool isBluetoothLink(const std::string& port) {
    return isBluetoothPortOf(describeSerialPorts(), port);
}
