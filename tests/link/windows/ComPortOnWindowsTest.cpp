// SPDX-License-Identifier: GPL-3.0-or-later
// The port over the Windows backend, against a virtual module reached as a COM port
// (under Wine: a pseudo-terminal on the Linux side): the scenarios every backend
// must pass, the device namespace, a missing port, a reply the module sends in
// pieces, and an open refused right after the program's own close.
#include "LinkScenarios.h"
#include "PortTestBase.h"
#include "RemoteLine.h"
#include "SerialDevice.h"
#include "UnplugScenarios.h"

#include <chrono>
#include <optional>
#include <string>
#include <thread>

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

// A module whose port refuses every open for a while with ERROR_ACCESS_DENIED, as a
// driver does that still closes the port in the background (module-remote maps the
// port to a folder meanwhile, which is Wine's answer for that).
class RefusingModule : public RemoteModule {
public:
    using RemoteModule::RemoteModule;
    void refuseOpensFor(std::chrono::milliseconds time) {
        request("refuse " + portName() + " " + std::to_string(time.count()));
    }
};

constexpr const char* kRefusingPort = "COM8";

struct RefusalCase {
    const char* what;
    std::optional<std::chrono::milliseconds> closedBefore; // the program's own close
    std::chrono::milliseconds refusedFor;
    bool opens;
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

// Only a refusal within about a second of this program's own close of the port is
// tried again, and only for about a second: any other refusal (another program
// holding the port) stands at once, although each refusal here ends soon after.
TEST(WindowsReopen, AnOpenRefusedRightAfterTheProgramsOwnCloseIsTriedAgainForAMoment) {
    // In this order: the first case needs a port this process never closed, so the port
    // is one no other test here opens.
    const RefusalCase cases[] = {
        {"never closed by the program", std::nullopt, 300ms, false},
        {"right after the program's own close", 0ms, 300ms, true},
        {"right after its own close, refused beyond the retries", 0ms, 3000ms, false},
        {"closed by the program long before", 1500ms, 300ms, false},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.what);
        RefusingModule module(kRefusingPort);
        TComPort port;
        port.setPort(module.portName());
        if (c.closedBefore) {
            port.open();
            port.close();
            std::this_thread::sleep_for(*c.closedBefore);
        }
        module.refuseOpensFor(c.refusedFor);
        const std::string error = comPortError([&] { port.open(); });
        EXPECT_EQ(error, c.opens ? "" : "Unable to open com port (Error: 5)");
        EXPECT_EQ(port.connected(), c.opens);
        if (!port.connected())
            continue;
        port.writeStr(u"AT");
        EXPECT_TRUE(module.waitForReceived("AT", 5s)) << "the port opened is the module's";
        port.close();
    }
}
