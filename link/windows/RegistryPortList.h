// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "PortDetails.h"
#include "PortList.h"

#include <string>
#include <vector>

#include <windows.h>

// Where Windows lists its serial ports: one string value per port, the value's data
// being the port's name ("COM3"). Volatile; drivers write it as ports come and go.
inline constexpr const wchar_t* serialDeviceMapKey = L"HARDWARE\\DEVICEMAP\\SERIALCOMM";

// The port names held by the string values of `root`\`subKey`, sorted by
// sortPortNames(). A key that is missing or can't be read gives an empty list; values
// of other types are skipped; never throws.
std::vector<std::string> listRegistryPorts(HKEY root, const std::wstring& subKey);

// The same ports, each with the value's name (the driver's device, such as
// "\Device\Serial0") as its "device" detail.
std::vector<PortDescription> describeRegistryPorts(HKEY root, const std::wstring& subKey);

// Whether `port` (a name of the map, or "\\.\" and one) is a Bluetooth modem's
// port among `ports` (describeRegistryPorts): the Bluetooth serial driver names its
// devices "\Device\BthModem<n>". COM names are compared without regard to case.
bool isBluetoothPortOf(const std::vector<PortDescription>& ports, const std::string& port);
