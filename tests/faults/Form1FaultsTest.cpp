// SPDX-License-Identifier: GPL-3.0-or-later
// The window under faults, worked as a user would, with every box answered by the
// dialog seam's recorder: after each fault the port is closed and released, the
// button says "Connect", each failure was shown once in its own words, and nothing
// reaches the answer box after the port has closed.
#include "DialogRecorder.h"
#include "FaultModules.h"
#include "FormDriver.h"
#include "OtherProgram.h"
#include "ProcessState.h"
#include "ReadFault.h"
#include "Watchdog.h"

#include <QCoreApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <cerrno>
#include <thread>

#include <unistd.h>

using namespace std::chrono_literals;

namespace {

// The window with a registered module on a real pseudo-terminal, chosen in the
// port picker; the module exists before the window, so the picker lists it.
class Form1Faults : public ::testing::Test {
protected:
    Form1Faults() {
        showWindow(form);
        choosePort(form, portName);
    }

    QPushButton* connectButton() { return button(form, "Button1"); }
    AnswerEdit* memo() { return component<AnswerEdit>(form, "Memo1"); }

    // Everything the module sent that reached the box, line breaks left out.
    QString shownText() { return memoLines(form).join(QString()); }

    bool waitUntilShown(qsizetype characters) {
        return waitUntil([&] { return shownText().size() >= characters; });
    }

    QStringList boxTexts() const {
        QStringList texts;
        for (const DialogRequest& request : dialogs.requests()) {
            EXPECT_EQ(request.kind, DialogKind::ErrorBox) << request.text.toStdString();
            texts << request.text;
        }
        return texts;
    }

    void expectClosedAndReleased(const std::string& device) {
        EXPECT_FALSE(form.ComPort1.connected());
        EXPECT_EQ(connectButton()->text(), "Connect");
        EXPECT_EQ(descriptorsOnDevice(device), 0);
    }

    DialogRecorder dialogs;
    VirtualModule::Options options = quietModule(true);
    std::unique_ptr<VirtualModule> module = std::make_unique<VirtualModule>(options);
    const std::string portName = module->linkPath();
    TForm1 form;
};

TEST_F(Form1Faults, UnplugWhileConnectingShowsTheProbesErrorThenTheReadErrorAndEndsClosed) {
    const std::function<void()> probe = form.ComPort1.onAfterOpen;
    form.ComPort1.onAfterOpen = [&] {
        module->hangUp(); // pulled out between the open and the probe
        probe();
    };
    click(connectButton());
    ASSERT_TRUE(waitUntil([&] { return !form.ComPort1.connected(); }));
    settle();
    // The probe's write fails first, with the port still open; then the receive
    // path meets the hang-up and closes the port.
    EXPECT_EQ(boxTexts(), QStringList({"WriteFile function failed (Error: 5)",
                                       "ReadFile function failed (Error: 5)"}));
    expectClosedAndReleased(module->devicePath());
    EXPECT_EQ(memo()->text().size(), 0u);
}

TEST_F(Form1Faults, UnplugDuringAStreamShowsTheReadErrorOnceAndPluggingBackInReconnects) {
    connectTo(form, *module);
    module->startStream(std::string(kStreamPattern));
    ASSERT_TRUE(waitUntilShown(qsizetype{16} * 1024));
    module->hangUp();
    ASSERT_TRUE(waitUntil([&] { return !dialogs.requests().empty(); }));
    const QString shown = shownText();
    settle();
    ASSERT_EQ(boxTexts().size(), 1);
    EXPECT_TRUE(isUnplugReport(boxTexts().front().toStdString()))
        << boxTexts().front().toStdString();
    expectClosedAndReleased(module->devicePath());
    EXPECT_EQ(shownText(), shown) << "appended after the port had closed";
    EXPECT_TRUE(followsStreamPattern(shown.toStdU16String()))
        << "a byte was lost or altered before the unplug";

    // Plugged back in: a module that answers appears under the same port name.
    options.answerCommands = true;
    module = std::make_unique<VirtualModule>(options);
    ASSERT_EQ(module->linkPath(), portName);
    connectTo(form, *module);
    EXPECT_TRUE(waitUntil([&] { return memoLines(form).last() == "OK"; }));
    EXPECT_EQ(boxTexts().size(), 1);
    click(connectButton());
    EXPECT_TRUE(module->waitForHostOpen(false, 5s));
    expectClosedAndReleased(module->devicePath());
}

TEST_F(Form1Faults, AnUnplugClosesThePortAndShowsTheReadError) {
    connectTo(form, *module);
    module->send("OK");
    ASSERT_TRUE(waitUntil([&] { return memoLines(form) == QStringList{"OK"}; }));
    module->hangUp();
    ASSERT_TRUE(waitUntil([&] { return !dialogs.requests().empty(); }));
    settle();
    EXPECT_EQ(boxTexts(), QStringList{"ReadFile function failed (Error: 5)"});
    expectClosedAndReleased(module->devicePath());
    EXPECT_EQ(memoLines(form), QStringList{"OK"});
}

TEST_F(Form1Faults, AFailureWhileClosingIsShownAfterTheWindowHasGone) {
    connectTo(form, *module);
    // Unplugged, and closed before the receive path notices.
    module->hangUp();
    bool windowShownDuringBox = true;
    QString boxText;
    const DialogHandler recorder = DialogSeam::setHandler([&](const DialogRequest& request) {
        windowShownDuringBox = form.isVisible();
        boxText = request.text;
        return QMessageBox::Ok;
    });
    form.close();
    DialogSeam::setHandler(recorder);
    EXPECT_FALSE(form.isVisible());
    EXPECT_FALSE(form.ComPort1.connected());
    EXPECT_EQ(boxText, "PurgeComm function failed (Error: 5)");
    EXPECT_FALSE(windowShownDuringBox);
    EXPECT_EQ(descriptorsOnDevice(module->devicePath()), 0);
}

TEST_F(Form1Faults, APortHeldByAnotherPortOfThisProcessFailsToOpen) {
    TComPort otherPort;
    otherPort.setPort(module->devicePath());
    otherPort.open();
    click(connectButton());
    ASSERT_EQ(boxTexts().size(), 1);
    EXPECT_TRUE(boxTexts().front().startsWith("Unable to open com port (Error: "));
    EXPECT_FALSE(form.ComPort1.connected());
    EXPECT_EQ(connectButton()->text(), "Connect");
    EXPECT_EQ(descriptorsOnDevice(module->devicePath()), 1) << "only the other port's";
}

TEST_F(Form1Faults, BytesReadBeforeAReadFailsReachTheAnswerBoxBeforeTheErrorIsShown) {
    connectTo(form, *module);
    QStringList linesAtError;
    const DialogHandler recorder = DialogSeam::setHandler({});
    DialogSeam::setHandler([&](const DialogRequest& request) {
        linesAtError = memoLines(form);
        return recorder(request);
    });
    {
        const ReadFault fault(module->devicePath(), 2);
        module->send("OK\r\n");
        // All four bytes wait before the window's loop runs, so one read asks for them all.
        std::this_thread::sleep_for(200ms);
        ASSERT_TRUE(waitUntil([&] { return !form.ComPort1.connected(); }));
        EXPECT_EQ(fault.failedReads(), 1);
    }
    settle();
    DialogSeam::setHandler(recorder);
    EXPECT_EQ(boxTexts(), QStringList{"ReadFile function failed (Error: 5)"});
    EXPECT_EQ(linesAtError, QStringList{"OK"}) << "the bytes read were not shown first";
    EXPECT_EQ(memoLines(form), QStringList{"OK"});
    expectClosedAndReleased(module->devicePath());
}

TEST_F(Form1Faults, APortHeldByAnotherProcessIsRefusedOnceAndTheNextTryAfterItLetsGoWorks) {
    OtherProgram other(module->devicePath(), {"open", "wait", "write=still mine", "wait", "close"});
    ASSERT_EQ(other.nextLine(10s), "ok");
    click(connectButton());
    // As root the lock refuses the open (11); anyone else meets the tty's exclusive mode (16).
    const int refusal = ::geteuid() == 0 ? EWOULDBLOCK : EBUSY;
    EXPECT_EQ(boxTexts(), QStringList{QString("Unable to open com port (Error: %1)").arg(refusal)});
    expectClosedAndReleased(module->devicePath());

    other.proceed();
    EXPECT_EQ(other.nextLine(10s), "ok");
    EXPECT_EQ(other.nextLine(10s), "ok");
    EXPECT_TRUE(module->waitForReceived("still mine", 5s)) << "the other program kept the port";
    other.letGo();
    EXPECT_EQ(other.linesUntilEnd(10s), std::vector<std::string>(2, "ok"));
    EXPECT_EQ(other.exitStatus(10s), 0);

    connectTo(form, *module);
    EXPECT_EQ(boxTexts().size(), 1);
    click(connectButton());
    expectClosedAndReleased(module->devicePath());
}

TEST_F(Form1Faults, ClosingTheWindowDuringAStreamReleasesThePortAndAppendsNothingAfter) {
    connectTo(form, *module);
    module->startStream(std::string(kStreamPattern));
    ASSERT_TRUE(waitUntilShown(qsizetype{16} * 1024));
    {
        const Watchdog watchdog("closing the window during a stream", 60s);
        form.close();
    }
    const QString shown = shownText();
    EXPECT_FALSE(form.isVisible());
    EXPECT_TRUE(module->waitForHostOpen(false, 5s));
    settle();
    EXPECT_EQ(shownText(), shown) << "appended after the window had closed";
    EXPECT_TRUE(followsStreamPattern(shown.toStdU16String()));
    EXPECT_TRUE(dialogs.requests().empty());
    expectClosedAndReleased(module->devicePath());
}

TEST_F(Form1Faults, ManyConnectDisconnectCyclesWhileTheModuleStreamsAppendNothingAfterEach) {
    module->startStream(std::string(kStreamPattern)); // sends while the port is open
    const AnswerText& text = memo()->text();
    const auto boxState = [&text] { return std::pair(text.size(), text.lineCount()); };
    const Watchdog watchdog("100 connect/disconnect cycles", 100s);
    for (int cycle = 0; cycle < 100; ++cycle) {
        SCOPED_TRACE(cycle);
        click(connectButton());
        ASSERT_TRUE(form.ComPort1.connected());
        ASSERT_EQ(connectButton()->text(), "Disconnect");
        // Every other cycle disconnects while bytes are arriving, the rest at once.
        if (cycle % 2 == 0) {
            const auto before = boxState();
            ASSERT_TRUE(waitUntil([&] { return boxState() != before; }));
        }
        click(connectButton());
        ASSERT_FALSE(form.ComPort1.connected());
        ASSERT_EQ(connectButton()->text(), "Connect");
        const auto atDisconnect = boxState();
        // Whatever the old connection had posted runs now, and must do nothing.
        QCoreApplication::processEvents();
        QTest::qWait(2);
        ASSERT_EQ(boxState(), atDisconnect) << "appended after Disconnect had returned";
    }
    EXPECT_TRUE(dialogs.requests().empty()) << boxTexts().join('|').toStdString();
    EXPECT_TRUE(module->waitForHostOpen(false, 5s));
    expectClosedAndReleased(module->devicePath());
    EXPECT_GT(shownText().size(), 0);
}

} // namespace
