// SPDX-License-Identifier: GPL-3.0-or-later
// Closing: never hangs whatever the module is doing, nothing of a closed connection
// reaches a handler, and a vanished device still gets released.
#include "PortTestBase.h"
#include "PtyPair.h"
#include "VirtualModule.h"

#include <atomic>
#include <chrono>
#include <thread>

using namespace std::chrono_literals;

namespace {

class CloseOnModule : public PortTestBase {
protected:
    CloseOnModule() : module(VirtualModule::Options::recordOnly()) {
        port.setPort(module.devicePath());
    }

    VirtualModule module;
};

} // namespace

TEST_F(CloseOnModule, EventPostedBeforeCloseDoesNothingWhenItRunsLater) {
    // Outlives the test body: the port (and its watch thread) goes with the fixture.
    const auto posted = std::make_shared<std::atomic<int>>(0);
    port.setPoster([posted, post = ui.poster()](TComPort::Task task) {
        ++*posted;
        post(std::move(task));
    });
    port.open();
    module.send("late");
    // Not running the UI loop: the task stays queued until after the close.
    for (int waited = 0; *posted == 0 && waited < 10000; ++waited)
        std::this_thread::sleep_for(1ms);
    ASSERT_GT(*posted, 0);
    port.close();
    ui.runFor(50ms);
    EXPECT_TRUE(chunks.empty());
    EXPECT_TRUE(ui.errors().empty());
    EXPECT_EQ(afterCloseCount, 1);

    // The next connection starts clean: what was unread went with the close.
    port.open();
    module.send("new");
    ASSERT_TRUE(runUntilReceived(3));
    EXPECT_EQ(receivedText(), u"new");
}

TEST_F(CloseOnModule, DestroyingAnOpenPortReleasesTheDeviceWithoutHandlers) {
    auto owned = std::make_unique<TComPort>();
    owned->setPoster(ui.poster());
    owned->setPort(module.devicePath());
    int handlerCalls = 0;
    owned->onAfterClose = [&] { ++handlerCalls; };
    owned->onRxChar = [&](int) { ++handlerCalls; };
    owned->open();
    module.send("x");
    owned.reset();
    ui.runFor(50ms);
    EXPECT_EQ(handlerCalls, 0);
    EXPECT_TRUE(module.waitForHostOpen(false, 5s));
}

TEST_F(CloseOnModule, ACommandWrittenRightBeforeTheCloseStillReachesTheModule) {
    // writeStr reported these bytes as sent; the close must not take them back.
    for (int attempt = 0; attempt < 20; ++attempt) {
        module.clearReceived();
        port.open();
        port.writeStr(u"AT+NAMEBTNAME");
        port.close();
        ASSERT_TRUE(module.waitForReceived("AT+NAMEBTNAME", 5s))
            << "attempt " << attempt << " received \"" << module.received() << "\"";
    }
}
