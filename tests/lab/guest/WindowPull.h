// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "DialogRecorder.h"
#include "FormDriver.h"
#include "ProcessState.h"
#include "Unit1.h"
#include "UnplugReport.h"

#include <QPushButton>

#include <gtest/gtest.h>

#include <chrono>
#include <string>

// What the window shows once its port's far end has gone (an adapter pulled, a radio
// link dropped): exactly one error box, which reports the read's failure (or the query
// of what is waiting before it), the port closed, the button back to "Connect" and the
// device released. Run it under ASSERT_NO_FATAL_FAILURE.
inline void expectOneUnplugBoxAndThePortReleased(const TForm1& form, const DialogRecorder& dialogs,
                                                 const QPushButton& connect,
                                                 const std::string& device) {
    using namespace std::chrono_literals;
    ASSERT_TRUE(waitUntil([&] { return !dialogs.requests().empty(); }, 20s));
    settle();
    ASSERT_EQ(dialogs.requests().size(), 1u);
    EXPECT_EQ(dialogs.requests().front().kind, DialogKind::ErrorBox);
    EXPECT_TRUE(isUnplugReport(dialogs.requests().front().text.toStdString()))
        << dialogs.requests().front().text.toStdString();
    EXPECT_FALSE(form.ComPort1.connected());
    EXPECT_EQ(connect.text(), "Connect");
    EXPECT_EQ(descriptorsOnDevice(device), 0);
}
