// SPDX-License-Identifier: GPL-3.0-or-later
// The window on the kernel's drivers, worked as a user would on the offscreen
// platform: the FTDI adapter or a cdc_acm board pulled out while a reply is awaited or while the
// module streams shows the read's error once and leaves the port closed and released; once the
// adapter is back, Connect works without a restart. A rate the 16550 can't run is refused in the
// error box, never run as another rate.
#include "DialogRecorder.h"
#include "FormDriver.h"
#include "GadgetLine.h"
#include "LabLine.h"
#include "PullCases.h"
#include "StreamPattern.h"
#include "WindowPull.h"

#include <QComboBox>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

// The USB line (a Line whose module's hangUp() pulls the plug) pulled out under the
// window, then a module plugged in afresh that answers.
template <class Line> void expectPullShowsOneBoxAndTheReplugConnects(const PullCase& pull) {
    auto module = Line::module(false);
    DialogRecorder dialogs;
    TForm1 form;
    showWindow(form);
    choosePort(form, module->devicePath());
    QPushButton* connect = button(form, "Button1");
    click(connect);
    ASSERT_TRUE(module->waitForReceived("AT", 20s)) << "the probe went out";
    ASSERT_EQ(connect->text(), "Disconnect");
    const AnswerText& memo = component<AnswerEdit>(form, "Memo1")->text();
    if (pull.streaming) {
        module->startStream(std::string(kStreamPattern));
        ASSERT_TRUE(waitUntil([&] { return shownCharacters(memo) > 100; }, 20s));
    }

    module->hangUp();
    ASSERT_NO_FATAL_FAILURE(
        expectOneUnplugBoxAndThePortReleased(form, dialogs, *connect, module->devicePath()));
    const long long shown = shownCharacters(memo);
    settle();
    EXPECT_EQ(shownCharacters(memo), shown) << "appended after the port had closed";
    if (pull.streaming) {
        EXPECT_TRUE(followsStreamPattern(memoLines(form).join(QString()).toStdU16String()))
            << "a byte was lost or altered before the pull";
    }

    module->stopStream();
    module.reset();
    module = Line::module(true); // back in, answering
    click(connect);
    EXPECT_TRUE(waitUntil([&] { return memoLines(form).last() == "OK"; }, 20s));
    EXPECT_EQ(connect->text(), "Disconnect");
    click(connect);
    EXPECT_EQ(descriptorsOnDevice(module->devicePath()), 0);
    EXPECT_EQ(dialogs.requests().size(), 1u);
}

class WindowOnDrivers : public testing::TestWithParam<PullCase> {};

TEST_P(WindowOnDrivers, APulledAdapterShowsTheReadErrorOnceAndTheReplugConnectsAgain) {
    expectPullShowsOneBoxAndTheReplugConnects<LabLine<UsbAdapter>>(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Lab, WindowOnDrivers, pullCases(), pullCaseName);

// A board's own USB serial port (cdc_acm, ttyACM0) pulled out the same way.
class WindowOnAGadget : public testing::TestWithParam<PullCase> {};

TEST_P(WindowOnAGadget, APulledBoardShowsTheReadErrorOnceAndTheReplugConnectsAgain) {
    expectPullShowsOneBoxAndTheReplugConnects<AcmLine>(GetParam());
}

INSTANTIATE_TEST_SUITE_P(CdcAcm, WindowOnAGadget, pullCases(), pullCaseName);

TEST(WindowOnTheUart, ARateItCantRunIsShownAsRefusedAndTheLineGoesOnAtItsOldRate) {
    LabModule module(Uart::kName);
    DialogRecorder dialogs;
    TForm1 form;
    showWindow(form);
    choosePort(form, module.devicePath());
    QPushButton* connect = button(form, "Button1");
    auto* ratePicker = component<QComboBox>(form, "ComComboBox2");
    const QString refused = "SetCommState function failed (Error: 22)";

    // The answer box holds each read as an entry of its own, and the UART's replies
    // come in as many reads as its interrupts cut them into: once a rate below 2400
    // has run since the guest booted (lab_guest_tests' rate tests run them all), the
    // 8250 keeps a receive trigger of one byte, QEMU's 16550 then takes the module's
    // bytes one at a time, and a read may take the "O" before the "K" has come. So
    // what is waited for is the text shown, in however many entries.
    const auto shownText = [&] { return memoLines(form).join(QString()); };
    click(connect);
    ASSERT_TRUE(waitUntil([&] { return shownText() == "OK"; }, 20s))
        << "shown: " << memoLines(form).join(u'|').toStdString()
        << "; the module got: " << module.received() << "; boxes: " << dialogs.requests().size();
    choose(ratePicker, "256000");
    ASSERT_EQ(dialogs.requests().size(), 1u);
    EXPECT_EQ(dialogs.requests().back().text, refused);
    EXPECT_TRUE(form.ComPort1.connected()) << "a refused rate change leaves the port open";
    EXPECT_EQ(connect->text(), "Disconnect");
    // Still at 9600: Set Name goes out and its answer comes back.
    click(button(form, "Button2"));
    EXPECT_TRUE(waitUntil([&] { return shownText() == "OKOKsetname"; }, 20s))
        << "shown: " << memoLines(form).join(u'|').toStdString();

    // Connecting at that rate is refused and leaves the port closed and released.
    click(connect);
    EXPECT_EQ(connect->text(), "Connect");
    click(connect);
    ASSERT_EQ(dialogs.requests().size(), 2u);
    EXPECT_EQ(dialogs.requests().back().text, refused);
    EXPECT_FALSE(form.ComPort1.connected());
    EXPECT_EQ(connect->text(), "Connect");
    EXPECT_EQ(descriptorsOnDevice(module.devicePath()), 0);
}

} // namespace
