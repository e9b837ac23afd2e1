// SPDX-License-Identifier: GPL-3.0-or-later
// The window over the Bluetooth link, worked as a user would on the offscreen
// platform: Connect and the module's reply, the link dropped by the module's side
// (one error box, the port closed and released), then Connect again to the module
// once it takes links again.
#include "RfcommModule.h"
#include "WindowPull.h"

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
    ASSERT_NO_FATAL_FAILURE(
        expectOneUnplugBoxAndThePortReleased(form, dialogs, *connect, RfcommModule::kPort));

    module = std::make_unique<RfcommModule>(); // in range again, taking links
    click(connect);
    EXPECT_TRUE(waitUntil([&] { return memoLines(form).last() == "OK"; }, 20s));
    EXPECT_EQ(connect->text(), "Disconnect");
    click(connect);
    EXPECT_EQ(descriptorsOnDevice(RfcommModule::kPort), 0);
    EXPECT_EQ(dialogs.requests().size(), 1u);
}

} // namespace
