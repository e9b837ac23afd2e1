// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A module that goes away while the port is open, written once for every backend
// (a Line as in LinkScenarios.h): the receive path closes the port, onAfterClose
// runs before the one error is raised, and what came before the unplug was all
// delivered.
#include "PortTestBase.h"
#include "UnplugReport.h"

#include <chrono>
#include <memory>

template <class Line> class UnplugScenarios : public PortTestBase {
protected:
    UnplugScenarios() : module(Line::module(false)) { port.setPort(Line::portName(*module)); }
    std::unique_ptr<typename Line::Module> module;
};

TYPED_TEST_SUITE_P(UnplugScenarios);

TYPED_TEST_P(UnplugScenarios, UnplugWhileConnectedClosesThePortAndReportsTheReadFailure) {
    using namespace std::chrono_literals;
    auto& module = *this->module;
    UiThreadLoop& ui = this->ui;
    std::size_t errorsAtClose = 99;
    this->port.onAfterClose = [&] {
        this->expectOnUiThread();
        ++this->afterCloseCount;
        errorsAtClose = ui.errors().size();
    };
    this->port.open();
    module.send("last words");
    ASSERT_TRUE(this->runUntilReceived(10));
    module.hangUp();
    ASSERT_TRUE(ui.runUntil([&] { return !ui.errors().empty(); }));
    ASSERT_EQ(ui.errors().size(), 1u);
    this->RecordProperty("error", ui.errors().front());
    EXPECT_TRUE(isUnplugReport(ui.errors().front())) << ui.errors().front();
    EXPECT_FALSE(this->port.connected());
    EXPECT_EQ(this->afterCloseCount, 1);
    EXPECT_EQ(errorsAtClose, 0u) << "onAfterClose comes before the error is thrown";
    // Where the system lets a process count what it holds open on a device.
    if constexpr (requires { TypeParam::released(module); }) {
        EXPECT_TRUE(TypeParam::released(module)) << "the device is still open";
    }
    ui.runFor(100ms);
    EXPECT_EQ(ui.errors().size(), 1u);
    EXPECT_EQ(this->receivedText(), u"last words");
}

REGISTER_TYPED_TEST_SUITE_P(UnplugScenarios,
                            UnplugWhileConnectedClosesThePortAndReportsTheReadFailure);
