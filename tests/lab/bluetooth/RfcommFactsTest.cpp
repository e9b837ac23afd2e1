// SPDX-License-Identifier: GPL-3.0-or-later
// What the kernel's rfcomm tty does with the port, read on the module's side of the
// link: the program's DTR and RTS clear reaches the module as an RFCOMM modem-status
// frame (a plain open leaves both raised, as every RFCOMM link starts), and the port
// list tells the bound port's module by its address and channel.
#include "ComPort.h"
#include "PortDetails.h"
#include "RfcommModule.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <fcntl.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

RfcommModule::Options recordOnly() {
    RfcommModule::Options options;
    options.answerCommands = false;
    return options;
}

TEST(RfcommFacts, APlainOpenLeavesDtrAndRtsRaisedAtTheModule) {
    RfcommModule module(recordOnly());
    const int fd = ::open(RfcommModule::kPort, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    // The computer's side signals its lines as soon as the link is up, before any
    // data; a byte through the link shows they have come.
    ASSERT_EQ(::write(fd, "x", 1), 1);
    ASSERT_TRUE(module.waitForReceived("x", 20s));
    const RemoteModemLines lines = module.takeOverAndReadModemLines();
    ::close(fd);
    EXPECT_TRUE(lines.dtr);
    EXPECT_TRUE(lines.rts);
}

TEST(RfcommFacts, TheProgramsDtrAndRtsClearReachesTheModule) {
    RfcommModule module(recordOnly());
    TComPort port;
    port.setPort(RfcommModule::kPort);
    port.open();
    EXPECT_EQ(port.writeStr(u"AT"), 2);
    ASSERT_TRUE(module.waitForReceived("AT", 20s));
    const RemoteModemLines lines = module.takeOverAndReadModemLines();
    EXPECT_FALSE(lines.dtr);
    EXPECT_FALSE(lines.rts);
    port.close();
}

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
