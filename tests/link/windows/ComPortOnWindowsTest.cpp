// SPDX-License-Identifier: GPL-3.0-or-later
// The port over the Windows backend, against a virtual module reached as a COM port
// (under Wine: a pseudo-terminal on the Linux side): the scenarios every backend
// must pass, the device namespace, a missing port, and a reply the module sends in
// pieces.
#include "LinkScenarios.h"
#include "PortTestBase.h"
#include "RemoteLine.h"
#include "SerialDevice.h"
#include "UnplugScenarios.h"

#include <chrono>

using namespace std::chrono_literals;

INSTANTIATE_TYPED_TEST_SUITE_P(Wine, LinkScenarios, RemoteLine);
INSTANTIATE_TYPED_TEST_SUITE_P(Wine, UnplugScenarios, RemoteLine);

namespace {

class PiecesWindowsLink : public PortTestBase {
protected:
    PiecesWindowsLink() : module(RemoteLine::kPort, pieces()) { port.setPort(module.portName()); }
    static RemoteModule::Options pieces() {
        RemoteModule::Options options;
        options.replyPieceSize = 1;
        options.replyPause = 150ms;
        return options;
    }
    RemoteModule module;
};

} // namespace

TEST(WindowsDevicePath, PortNamesAreDevicesInTheDeviceNamespace) {
    EXPECT_EQ(serialDevicePath("COM1"), "\\\\.\\COM1");
    EXPECT_EQ(serialDevicePath("COM10"), "\\\\.\\COM10");
    EXPECT_EQ(serialDevicePath("\\\\.\\COM3"), "\\\\.\\COM3");
}

TEST(WindowsOpen, MissingPortNamesTheSystemError) {
    TComPort port;
    port.setPort("COM9");
    EXPECT_EQ(comPortError([&] { port.open(); }), "Unable to open com port (Error: 2)");
    EXPECT_FALSE(port.connected());
}

TEST_F(PiecesWindowsLink, ReplyArrivingInPiecesGivesOneChunkPerPiece) {
    port.onAfterOpen = [&] { port.writeStr(u"AT"); };
    port.open();
    ASSERT_TRUE(runUntilReceived(2));
    EXPECT_EQ(chunks, (std::vector<std::u16string>{u"O", u"K"}));
}
