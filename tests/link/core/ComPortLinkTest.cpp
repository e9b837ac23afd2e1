// SPDX-License-Identifier: GPL-3.0-or-later
// The port against the virtual module: bytes left unread, rate and port changes
// while open, events without a UI thread. What every backend must do against a
// module is in LinkScenarios (LinkScenariosOnPtyTest.cpp).
#include "PortTestBase.h"
#include "VirtualModule.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

using namespace std::chrono_literals;

namespace {

// Each test gets a fresh module built with the record-only options and a port that only knows the
// module's device path; nothing opens until a test calls open().
class QuietModuleLink : public PortTestBase {
protected:
    QuietModuleLink() { port.setPort(module.devicePath()); }
    VirtualModule module{VirtualModule::Options::recordOnly()};
};

} // namespace

// The handler never reads, so the count it gets is everything waiting, not just the new bytes:
// "abc" gives 3, then "d" gives 4 in exactly one further event, and all four are still there to
// read.
TEST_F(QuietModuleLink, BytesAHandlerLeavesUnreadAreOfferedAgainOnlyWithNewOnes) {
    std::vector<int> counts;
    port.onRxChar = [&](int count) { counts.push_back(count); };
    port.open();
    module.send("abc");
    ASSERT_TRUE(ui.runUntil([&] { return !counts.empty() && counts.back() == 3; }));
    // The bytes stay waiting; no new event until more arrive.
    const std::size_t events = counts.size();
    ui.runFor(200ms);
    EXPECT_EQ(counts.size(), events);
    module.send("d");
    ASSERT_TRUE(ui.runUntil([&] { return counts.back() == 4; }));
    EXPECT_EQ(counts.size(), events + 1);
    EXPECT_EQ(port.readStr(10), u"abcd");
}

// A rate change on an open port must not reopen it: the open and close counts stay 1 and 0, and
// the module receives only "X", so the change itself put no bytes on the line.
TEST_F(QuietModuleLink, BaudRateChangeWhileOpenAppliesAtOnceAndWritesNothing) {
    port.open();
    port.setBaudRate(TBaudRate::br115200);
    EXPECT_EQ(module.hostBaudRate(), 115200);
    port.setBaudRate(TBaudRate::brCustom);
    EXPECT_EQ(module.hostBaudRate(), 9600) << "Custom runs at the custom rate";
    EXPECT_TRUE(port.connected());
    port.writeStr(u"X");
    ASSERT_TRUE(module.waitForReceived("X", 5s));
    EXPECT_EQ(module.received(), "X");
    EXPECT_EQ(afterOpenCount, 1);
    EXPECT_EQ(afterCloseCount, 0);
}

TEST_F(QuietModuleLink, PortChangeWhileOpenReopensUnderTheNewNameAndProbesAgain) {
    VirtualModule other(VirtualModule::Options::recordOnly());
    // This replaces the handler, so it counts openings itself; writing "AT" on every open is how
    // each reopen shows up at a module.
    port.onAfterOpen = [&] {
        ++afterOpenCount;
        port.writeStr(u"AT");
    };
    port.open();
    ASSERT_TRUE(module.waitForReceived("AT", 5s));

    port.setPort(module.devicePath()); // the same name: nothing at all
    EXPECT_EQ(afterOpenCount, 1);
    EXPECT_EQ(afterCloseCount, 0);

    // A new name on an open port closes and reopens before setPort returns: one close, a second
    // open, the old module sees the host let go, and the new one gets its own "AT".
    port.setPort(other.devicePath());
    EXPECT_TRUE(port.connected());
    EXPECT_EQ(afterCloseCount, 1);
    EXPECT_EQ(afterOpenCount, 2);
    EXPECT_TRUE(module.waitForHostOpen(false, 5s));
    ASSERT_TRUE(other.waitForReceived("AT", 5s));
    EXPECT_EQ(module.received(), "AT");

    // A failed reopen leaves the port closed under the new name.
    EXPECT_EQ(comPortError([&] { port.setPort("/dev/quenlo-no-such-port"); }),
              "Unable to open com port (Error: 2)");
    EXPECT_FALSE(port.connected());
    EXPECT_EQ(port.port(), "/dev/quenlo-no-such-port");
    // The failed reopen still released the device it had open before.
    EXPECT_TRUE(other.waitForHostOpen(false, 5s));
}

TEST_F(QuietModuleLink, PortChangeWhileClosedOnlyTakesTheName) {
    // On a closed port even a path that doesn't exist raises nothing and fires no handler; the
    // path is only tried at open().
    port.setPort("/dev/quenlo-no-such-port");
    EXPECT_FALSE(port.connected());
    EXPECT_EQ(afterOpenCount + afterCloseCount, 0);
    port.setPort(module.devicePath());
    port.open();
    EXPECT_TRUE(module.waitForHostOpen(true, 5s));
}

// With no poster set, handlers run on the port's watch thread, so the received text is guarded by
// a mutex and the test thread waits on a condition variable.
TEST(ComPortWithoutPoster, EventsRunOnTheWatchThread) {
    VirtualModule module;
    TComPort port;
    port.setPort(module.devicePath());
    std::mutex mutex;
    std::condition_variable changed;
    std::u16string received;
    std::thread::id handlerThread;
    port.onRxChar = [&](int count) {
        const std::u16string chunk = port.readStr(count);
        std::lock_guard lock(mutex);
        received += chunk;
        handlerThread = std::this_thread::get_id();
        changed.notify_all();
    };
    port.open();
    module.send("OK");
    std::unique_lock lock(mutex);
    // "OK" may come in more than one event, so chunks are added up until two characters are in.
    ASSERT_TRUE(changed.wait_for(lock, 10s, [&] { return received.size() >= 2; }));
    EXPECT_EQ(received, u"OK");
    EXPECT_NE(handlerThread, std::this_thread::get_id());
}
