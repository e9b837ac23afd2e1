// SPDX-License-Identifier: GPL-3.0-or-later
// The port layer under faults, over real pseudo-terminals with the virtual module
// on the far end: an unplug at each stage of a connection, the device coming back,
// a port another process holds, and a user who may not open it. After each fault
// the port is closed, its descriptors are gone and the one error is the true one.
#include "FaultModules.h"
#include "OtherProgram.h"
#include "PortTestBase.h"
#include "ProcessState.h"
#include "PtyLine.h"
#include "ReadFault.h"
#include "UnplugScenarios.h"

#include <atomic>
#include <cerrno>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

constexpr uid_t kNobody = 65534;

class PortFaults : public PortTestBase {
protected:
    void TearDown() override {
        EXPECT_FALSE(port.connected());
        modules.clear();
        EXPECT_EQ(openDescriptorCount(), descriptorsAtStart) << "a descriptor was left open";
    }

    VirtualModule& plugIn(const VirtualModule::Options& options) {
        modules.push_back(std::make_unique<VirtualModule>(options));
        return *modules.back();
    }

    void expectOpensNow() {
        port.open();
        EXPECT_TRUE(port.connected());
        port.close();
    }

    // The port probes on every open, as the window does.
    void probeOnOpen() {
        port.onAfterOpen = [this] {
            ++afterOpenCount;
            port.writeStr(u"AT");
        };
    }

    // Runs the events of the port until the receive path has closed it.
    void expectClosedByTheReceivePath(const std::string& device) {
        ASSERT_TRUE(ui.runUntil([&] { return !port.connected(); }));
        ui.runFor(50ms); // whatever else was posted runs now
        ASSERT_EQ(ui.errors().size(), 1u);
        EXPECT_TRUE(isUnplugReport(ui.errors().front())) << ui.errors().front();
        EXPECT_EQ(afterCloseCount, 1);
        EXPECT_EQ(descriptorsOnDevice(device), 0);
    }

    // The device at `path` belongs to `owner` and only the owner may use it.
    static void giveDevice(const std::string& path, uid_t owner) {
        ASSERT_EQ(::chown(path.c_str(), owner, owner), 0);
        ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
    }

    const int descriptorsAtStart = openDescriptorCount();
    std::vector<std::unique_ptr<VirtualModule>> modules;
};

// What port_user prints for steps that all went well.
std::vector<std::string> okLines(std::size_t steps) {
    return std::vector<std::string>(steps, "ok");
}

std::string openRefusal(int osError) {
    return "Unable to open com port (Error: " + std::to_string(osError) + ")";
}

} // namespace

// The unplug every backend must handle, here over a pseudo-terminal.
INSTANTIATE_TYPED_TEST_SUITE_P(Pty, UnplugScenarios, PtyLine);

TEST_F(PortFaults, UnplugDuringOpenFailsTheProbeThenTheReceivePathClosesThePort) {
    VirtualModule& module = plugIn(quietModule());
    port.setPort(module.devicePath());
    port.onAfterOpen = [&] {
        ++afterOpenCount;
        module.hangUp(); // pulled out between the open and the probe
        port.writeStr(u"AT");
    };
    EXPECT_EQ(comPortError([&] { port.open(); }), "WriteFile function failed (Error: 5)");
    EXPECT_TRUE(port.connected()) << "a failed probe leaves the port open";
    EXPECT_EQ(afterOpenCount, 1);
    expectClosedByTheReceivePath(module.devicePath());
}

TEST_F(PortFaults, UnplugDuringAWriteEndsItWithTheSystemErrorNotItsTimeOut) {
    ReadingHold hold;
    VirtualModule::Options options = quietModule();
    options.onEvent = hold.onEvent();
    VirtualModule& module = plugIn(options);
    port.setPort(module.devicePath());
    // A write that missed the unplug would wait for this and fail with error 110.
    limitEachWriteTo(20s);
    port.open();

    // The module can't read, so the line fills up long before the write is done.
    const std::u16string flood(4 << 20, u'x');
    std::atomic<pid_t> writer = 0;
    std::atomic<pid_t> unplugger = 0;
    bool writeWaited = false;
    std::thread unplug([&] {
        writeWaited = waitUntilAsleep(writer, 10s);
        unplugger = ::gettid();
        module.hangUp(); // waits for the module's reader to stop
    });
    // The reader goes on once the hang-up waits for it, and then stops without reading.
    std::thread letReaderGo([&] {
        waitUntilAsleep(unplugger, 20s);
        hold.release();
    });
    writer = ::gettid();
    const std::string error = comPortError([&] { port.writeStr(flood); });
    unplug.join();
    letReaderGo.join();
    EXPECT_TRUE(writeWaited) << "the write was not yet waiting for the line when unplugged";
    EXPECT_EQ(error, "WriteFile function failed (Error: 5)");
    EXPECT_LT(module.received().size(), flood.size());
    EXPECT_EQ(module.received(), std::string(module.received().size(), 'x'));
    EXPECT_TRUE(port.connected()) << "a failed write leaves the port open";
    expectClosedByTheReceivePath(module.devicePath());
}

TEST_F(PortFaults, WriteAfterUnplugReportsTheSystemError) {
    VirtualModule& module = plugIn(quietModule());
    port.setPort(module.devicePath());
    // The UI loop is not run: the hang-up event is not handled before the write.
    port.open();
    module.hangUp();
    EXPECT_EQ(comPortError([&] { port.writeStr(u"AT"); }), "WriteFile function failed (Error: 5)");
    EXPECT_TRUE(port.connected());
    expectClosedByTheReceivePath(module.devicePath());
}

TEST_F(PortFaults, CloseAfterTheDeviceIsGoneReleasesItAndThenReports) {
    VirtualModule& module = plugIn(quietModule());
    port.setPort(module.devicePath());
    port.open();
    module.hangUp();
    // The UI thread closes before it has seen the hang-up event.
    EXPECT_EQ(comPortError([&] { port.close(); }), "PurgeComm function failed (Error: 5)");
    EXPECT_FALSE(port.connected());
    EXPECT_EQ(descriptorsOnDevice(module.devicePath()), 0);
    EXPECT_EQ(afterCloseCount, 1);
    ui.runFor(50ms);
    EXPECT_TRUE(ui.errors().empty()) << "the closed connection's hang-up reaches no one";
    EXPECT_EQ(afterCloseCount, 1);
    port.close(); // closed: nothing
    EXPECT_EQ(afterCloseCount, 1);
}

TEST_F(PortFaults, UnplugDuringAStreamClosesThePortAndPluggingBackInReconnects) {
    const VirtualModule::Options options = quietModule(true);
    VirtualModule& first = plugIn(options);
    const std::string portName = first.linkPath();
    port.setPort(portName);
    probeOnOpen();
    port.open();
    first.startStream(std::string(kStreamPattern));
    ASSERT_TRUE(runUntilReceived(std::size_t{64} * 1024));
    first.hangUp();
    expectClosedByTheReceivePath(first.devicePath());
    const std::u16string shown = receivedText();
    EXPECT_TRUE(followsStreamPattern(shown)) << "a byte was lost or altered before the unplug";

    // Plugged back in: a module appears under the same name, on a new device.
    VirtualModule& second = plugIn(options);
    ASSERT_EQ(second.linkPath(), portName);
    port.open();
    EXPECT_TRUE(second.waitForReceived("AT", 5s));
    EXPECT_EQ(afterOpenCount, 2);
    second.send("OK");
    ASSERT_TRUE(runUntilReceived(shown.size() + 2));
    EXPECT_EQ(receivedText().substr(shown.size()), u"OK");
    port.close();
    EXPECT_TRUE(second.waitForHostOpen(false, 5s));
    EXPECT_EQ(ui.errors().size(), 1u);
}

TEST_F(PortFaults, BytesReadBeforeAReadFailsReachTheHandlerThenTheReceivePathCloses) {
    VirtualModule& module = plugIn(quietModule());
    port.setPort(module.devicePath());
    std::vector<int> counts;
    std::size_t chunksAtClose = 0;
    port.onRxChar = [&](int count) {
        counts.push_back(count);
        chunks.push_back(port.readStr(count));
    };
    port.onAfterClose = [&] {
        ++afterCloseCount;
        chunksAtClose = chunks.size();
    };
    port.open();
    {
        // The first two bytes come in, then the read of the rest fails.
        const ReadFault fault(module.devicePath(), 2);
        module.send("OK\r\n");
        // All four bytes wait before the handler runs, so one read asks for them all.
        std::this_thread::sleep_for(200ms);
        ASSERT_TRUE(ui.runUntil([&] { return !port.connected(); }));
        EXPECT_EQ(fault.failedReads(), 1);
    }
    ui.runFor(50ms);
    EXPECT_EQ(counts, std::vector<int>{4});
    EXPECT_EQ(chunks, std::vector<std::u16string>{u"OK"});
    EXPECT_EQ(chunksAtClose, 1u) << "the bytes read came after the close";
    EXPECT_EQ(afterCloseCount, 1);
    EXPECT_EQ(ui.errors(), std::vector<std::string>{"ReadFile function failed (Error: 5)"});
    EXPECT_EQ(descriptorsOnDevice(module.devicePath()), 0);
}

TEST_F(PortFaults, APortHeldByAnotherProcessIsRefusedUntilItLetsGo) {
    VirtualModule& module = plugIn(quietModule());
    port.setPort(module.devicePath());
    OtherProgram other(module.devicePath(), {"open", "wait", "write=still mine", "wait", "close"});
    ASSERT_EQ(other.nextLine(10s), "ok");

    // As root the tty's exclusive mode lets the open through and the lock refuses it;
    // anyone else is refused by the exclusive mode first.
    const std::string refused = openRefusal(::geteuid() == 0 ? EWOULDBLOCK : EBUSY);
    EXPECT_EQ(comPortError([&] { port.open(); }), refused);
    EXPECT_EQ(comPortError([&] { port.setConnected(true); }), refused) << "still held";
    EXPECT_FALSE(port.connected());
    EXPECT_EQ(descriptorsOnDevice(module.devicePath()), 0);
    EXPECT_EQ(afterOpenCount, 0);
    EXPECT_EQ(afterCloseCount, 0);

    // The other program kept the port and can still use it.
    other.proceed();
    EXPECT_EQ(other.nextLine(10s), "ok");
    EXPECT_EQ(other.nextLine(10s), "ok");
    EXPECT_TRUE(module.waitForReceived("still mine", 5s));
    other.letGo();
    EXPECT_EQ(other.linesUntilEnd(10s), okLines(2));
    EXPECT_EQ(other.exitStatus(10s), 0);
    expectOpensNow();
    EXPECT_TRUE(ui.errors().empty());
}

TEST_F(PortFaults, APortLockedByAnotherProgramIsRefusedWithTheLocksErrorUntilItLetsGo) {
    VirtualModule& module = plugIn(quietModule());
    port.setPort(module.devicePath());
    // Only the advisory lock, as other serial programs take it: refused by the lock
    // (11) whoever runs the test, with nothing left open on this side.
    OtherProgram other(module.devicePath(), {"lock", "wait"});
    ASSERT_EQ(other.nextLine(10s), "ok");
    EXPECT_EQ(comPortError([&] { port.open(); }), openRefusal(EWOULDBLOCK));
    EXPECT_FALSE(port.connected());
    EXPECT_EQ(descriptorsOnDevice(module.devicePath()), 0);
    EXPECT_EQ(afterOpenCount, 0);
    EXPECT_EQ(afterCloseCount, 0) << "a port that never opened does not close";
    EXPECT_EQ(comPortError([&] { port.setConnected(true); }), openRefusal(EWOULDBLOCK))
        << "still held";
    other.letGo();
    EXPECT_EQ(other.linesUntilEnd(10s), okLines(1));
    EXPECT_EQ(other.exitStatus(10s), 0);
    expectOpensNow();
    EXPECT_TRUE(ui.errors().empty());
}

TEST_F(PortFaults, AUserWithoutAccessToTheDeviceIsRefusedWithTheSystemError) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to run the other program as an unprivileged user (uid 65534)";
    VirtualModule& module = plugIn(quietModule());
    giveDevice(module.devicePath(), 0);
    OtherProgram user(module.devicePath(), {"open", "close"}, kNobody);
    EXPECT_EQ(user.linesUntilEnd(10s), std::vector{openRefusal(EACCES)});
    EXPECT_EQ(user.exitStatus(10s), 1);
    EXPECT_FALSE(module.hostHasOpen());
}

TEST_F(PortFaults, AnUnprivilegedUserCanOpenThePortAgainAfterClosingIt) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to run the other program as an unprivileged user (uid 65534); "
                        "root itself is never refused by a tty's exclusive mode";
    VirtualModule& module = plugIn(quietModule());
    giveDevice(module.devicePath(), kNobody);
    OtherProgram user(module.devicePath(), {"open", "close", "open", "close"}, kNobody);
    // Without the exclusive mode ended at each close, the second open is refused (16).
    EXPECT_EQ(user.linesUntilEnd(10s), okLines(4));
    EXPECT_EQ(user.exitStatus(10s), 0);
    EXPECT_TRUE(module.waitForHostOpen(false, 5s));
}

TEST_F(PortFaults, ARefusedOpenLeavesTheHoldersExclusiveModeInPlace) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to run the other programs as an unprivileged user (uid 65534)";
    VirtualModule& module = plugIn(quietModule());
    giveDevice(module.devicePath(), kNobody);
    port.setPort(module.devicePath());
    OtherProgram holder(module.devicePath(), {"open", "wait", "close"}, kNobody);
    ASSERT_EQ(holder.nextLine(10s), "ok");
    // Root gets past the exclusive mode and is refused by the lock; its refused
    // descriptor must not end the holder's exclusive mode on its way out.
    EXPECT_EQ(comPortError([&] { port.open(); }), openRefusal(EWOULDBLOCK));
    OtherProgram another(module.devicePath(), {"open"}, kNobody);
    EXPECT_EQ(another.linesUntilEnd(10s), std::vector{openRefusal(EBUSY)});
    EXPECT_EQ(another.exitStatus(10s), 1);

    holder.letGo();
    EXPECT_EQ(holder.linesUntilEnd(10s), okLines(2));
    EXPECT_EQ(holder.exitStatus(10s), 0);
    expectOpensNow();
}
