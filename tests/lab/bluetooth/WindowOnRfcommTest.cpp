// SPDX-License-Identifier: GPL-3.0-or-later
// The window over the Bluetooth link, worked as a user would on the offscreen
// platform: Connect and the module's reply, the link dropped by the module's side
// (one error box, the port closed and released), then Connect again to the module
// once it takes links again.
#include "DialogRecorder.h"
#include "FormDriver.h"
#include "ProcessState.h"
#include "RfcommModule.h"
#include "UnplugReport.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

TEST(WindowOnRfcomm, ConnectTheReplyADropWithOneBoxAndConnectAgain) {
    auto module = std::make_unique<RfcommModule>();
    DialogRecorder dialogs;
    TForm1 form;
    showWindow(form);
    choosePort(form, RfcommModule::kPort);
    QPushButton* connect = button(form, "Button1");
    click(connect);
    ASSERT_TRUE(waitUntil([&] { return memoLines(form) == QStringList{"OK"}; }, 20s));
    EXPECT_EQ(connect->text(), "Disconnect");

    module->hangUp();
    ASSERT_TRUE(waitUntil([&] { return !dialogs.requests().empty(); }, 20s));
    settle();
    ASSERT_EQ(dialogs.requests().size(), 1u);
    EXPECT_EQ(dialogs.requests().front().kind, DialogKind::ErrorBox);
    EXPECT_TRUE(isUnplugReport(dialogs.requests().front().text.toStdString()))
        << dialogs.requests().front().text.toStdString();
    EXPECT_FALSE(form.ComPort1.connected());
    EXPECT_EQ(connect->text(), "Connect");
    EXPECT_EQ(descriptorsOnDevice(RfcommModule::kPort), 0);

    module = std::make_unique<RfcommModule>(); // in range again, taking links
    click(connect);
    EXPECT_TRUE(waitUntil([&] { return memoLines(form).last() == "OK"; }, 20s));
    EXPECT_EQ(connect->text(), "Disconnect");
    click(connect);
    EXPECT_EQ(descriptorsOnDevice(RfcommModule::kPort), 0);
    EXPECT_EQ(dialogs.requests().size(), 1u);
}

} // namespace
