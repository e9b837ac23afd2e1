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

TEST_F(CloseOnModule, DisconnectWhileTheModuleStreamsNeverHangsAndDeliversNothingAfter) {
    bool closeReturned = false;
    int lateEvents = 0;
    bool closeInHandler = false;
    port.onRxChar = [&](int count) {
        if (closeReturned)
            ++lateEvents;
        chunks.push_back(port.readStr(count));
        if (closeInHandler)
            port.close();
    };
    module.startStream("0123456789");
    constexpr int cycles = 200;
    for (int cycle = 0; cycle < cycles; ++cycle) {
        closeReturned = false;
        closeInHandler = cycle % 3 == 2;
        const std::size_t chunksBefore = chunks.size();
        port.open();
        ASSERT_TRUE(port.connected());
        switch (cycle % 3) {
        case 0:
            // Bytes are waiting, so the watch thread has an event in hand and waits
            // for this (UI) thread, which closes without running it.
            ASSERT_TRUE(ui.runUntil([&] { return port.inputCount() > 0; }));
            std::this_thread::sleep_for(1ms);
            port.close();
            break;
        case 1:
            ASSERT_TRUE(ui.runUntil([&] { return chunks.size() > chunksBefore; }));
            port.close();
            break;
        case 2:
            ASSERT_TRUE(ui.runUntil([&] { return !port.connected(); }));
            break;
        }
        closeReturned = true;
        EXPECT_FALSE(port.connected());
        ui.runFor(1ms); // whatever was posted before the close runs now
    }
    module.stopStream();
    ui.runFor(20ms);
    EXPECT_EQ(lateEvents, 0);
    EXPECT_EQ(afterCloseCount, cycles);
    EXPECT_TRUE(ui.errors().empty());
    EXPECT_GT(receivedText().size(), 0u);
}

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

TEST_F(CloseOnModule, UnplugWhileConnectedClosesThePortAndReportsTheReadFailure) {
    std::size_t errorsAtClose = 99;
    port.onAfterClose = [&] {
        expectOnUiThread();
        ++afterCloseCount;
        errorsAtClose = ui.errors().size();
    };
    port.open();
    module.send("last words");
    ASSERT_TRUE(runUntilReceived(10));
    module.hangUp();
    ASSERT_TRUE(ui.runUntil([&] { return !ui.errors().empty(); }));
    EXPECT_EQ(ui.errors(), std::vector<std::string>{"ReadFile function failed (Error: 5)"});
    EXPECT_FALSE(port.connected());
    EXPECT_EQ(afterCloseCount, 1);
    EXPECT_EQ(errorsAtClose, 0u) << "onAfterClose comes before the error is thrown";
    EXPECT_EQ(openDescriptorsOn(module.devicePath()), 0);
    ui.runFor(50ms);
    EXPECT_EQ(ui.errors().size(), 1u);
    EXPECT_EQ(receivedText(), u"last words");
}

TEST_F(CloseOnModule, CloseAfterTheDeviceIsGoneReleasesItAndThenReports) {
    port.open();
    module.hangUp();
    // The UI thread closes before it has seen the hang-up event.
    EXPECT_EQ(comPortError([&] { port.close(); }), "PurgeComm function failed (Error: 5)");
    EXPECT_FALSE(port.connected());
    EXPECT_EQ(openDescriptorsOn(module.devicePath()), 0);
    EXPECT_EQ(afterCloseCount, 1);
    ui.runFor(50ms);
    EXPECT_TRUE(ui.errors().empty()) << "the closed connection's hang-up reaches no one";
    EXPECT_EQ(afterCloseCount, 1);
    port.close(); // closed: nothing
    EXPECT_EQ(afterCloseCount, 1);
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
