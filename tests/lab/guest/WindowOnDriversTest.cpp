// SPDX-License-Identifier: GPL-3.0-or-later
// The window on ftdi_sio, worked as a user would on the offscreen platform: the
// adapter pulled out while a reply is awaited or while the module streams shows the
// read's error once and leaves the port closed and released; once the adapter is
// back, Connect works without a restart.
#include "DialogRecorder.h"
#include "FormDriver.h"
#include "LabLine.h"
#include "PullCases.h"
#include "StreamPattern.h"

#include <QPlainTextEdit>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

class WindowOnDrivers : public testing::TestWithParam<PullCase> {};

TEST_P(WindowOnDrivers, APulledAdapterShowsTheReadErrorOnceAndTheReplugConnectsAgain) {
    LabModule::Options silent;
    silent.answerCommands = false;
    auto module = std::make_unique<LabModule>(UsbAdapter::kName, silent);
    DialogRecorder dialogs;
    TForm1 form;
    showWindow(form);
    choosePort(form, module->devicePath());
    QPushButton* connect = button(form, "Button1");
    click(connect);
    ASSERT_TRUE(module->waitForReceived("AT", 20s)) << "the probe went out";
    ASSERT_EQ(connect->text(), "Disconnect");
    const QTextDocument& memo = *component<QPlainTextEdit>(form, "Memo1")->document();
    if (GetParam().streaming) {
        module->startStream(std::string(kStreamPattern));
        ASSERT_TRUE(waitUntil([&] { return shownCharacters(memo) > 100; }, 20s));
    }

    module->hangUp();
    ASSERT_TRUE(waitUntil([&] { return !dialogs.requests().empty(); }, 20s));
    settle();
    ASSERT_EQ(dialogs.requests().size(), 1u);
    EXPECT_EQ(dialogs.requests().front().kind, DialogKind::ErrorBox);
    EXPECT_EQ(dialogs.requests().front().text, "ReadFile function failed (Error: 5)");
    EXPECT_FALSE(form.ComPort1.connected());
    EXPECT_EQ(connect->text(), "Connect");
    EXPECT_EQ(descriptorsOnDevice(module->devicePath()), 0);
    const long long shown = shownCharacters(memo);
    settle();
    EXPECT_EQ(shownCharacters(memo), shown) << "appended after the port had closed";
    if (GetParam().streaming) {
        EXPECT_TRUE(followsStreamPattern(memoLines(form).join(QString()).toStdU16String()))
            << "a byte was lost or altered before the pull";
    }

    module->stopStream();
    module = std::make_unique<LabModule>(UsbAdapter::kName); // back in, answering
    click(connect);
    EXPECT_TRUE(waitUntil([&] { return memoLines(form).last() == "OK"; }, 20s));
    EXPECT_EQ(connect->text(), "Disconnect");
    click(connect);
    EXPECT_EQ(descriptorsOnDevice(module->devicePath()), 0);
    EXPECT_EQ(dialogs.requests().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Lab, WindowOnDrivers, pullCases(), pullCaseName);

} // namespace
