// SPDX-License-Identifier: GPL-3.0-or-later
// The port list tells a bound rfcomm port's module by its address and channel, read
// back against the module controller's own address, and knows the port for a
// Bluetooth link.
#include "ComPort.h"
#include "PortDetails.h"
#include "RfcommModule.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace std::chrono_literals;

TEST(RfcommFacts, ThePortListShowsTheBoundPortsModuleAddressAndChannel) {
    RfcommModule module;
    {
        // One link, to learn the module controller's address from its own side.
        TComPort port;
        port.setPort(RfcommModule::kPort);
        port.open();
        ASSERT_TRUE(module.waitForHostOpen(true, 20s));
        port.close();
    }
    ASSERT_FALSE(module.moduleAddress().empty());
    const std::vector<PortDescription> ports = describeSerialPorts();
    const auto bound = std::find_if(ports.begin(), ports.end(), [](const PortDescription& each) {
        return each.port == RfcommModule::kPort;
    });
    ASSERT_NE(bound, ports.end());
    EXPECT_EQ(bound->details,
              (std::vector<PortDetail>{
                  {"driver", "rfcomm"}, {"address", module.moduleAddress()}, {"channel", "1"}}));
    EXPECT_TRUE(isBluetoothLink(RfcommModule::kPort));
    EXPECT_FALSE(isBluetoothLink("/dev/ttyS1"));
    EXPECT_FALSE(isBluetoothLink("/dev/ttyUSB0"));
}

} // namespace
