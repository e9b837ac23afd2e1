// SPDX-License-Identifier: GPL-3.0-or-later
// The backend scenarios on USB serial gadgets made inside the guest, with the host's
// own driver on the port (cdc_acm; ch341, cp210x and pl2303 on lab-usb-chip's chips),
// and what only a gadget shows: its details in the port list, the modem lines a
// chip was left with.
#include "GadgetLine.h"
#include "LabLine.h"
#include "LinkScenarios.h"
#include "PortDetails.h"
#include "UnplugScenarios.h"

#include <algorithm>

INSTANTIATE_TYPED_TEST_SUITE_P(Gadget, LinkScenarios, GadgetLines, LabLineNames);
INSTANTIATE_TYPED_TEST_SUITE_P(Gadget, UnplugScenarios, GadgetLines, LabLineNames);

namespace {

template <class Line> class GadgetFacts : public PortTestBase {};
TYPED_TEST_SUITE(GadgetFacts, GadgetLines, LabLineNames);

TYPED_TEST(GadgetFacts, ThePortListShowsTheDriverUsbIdAndSerialNumberAfterEveryPlugIn) {
    using Gadget = typename TypeParam::LabDevice;
    const auto module = TypeParam::module(true);
    for (int plugIn = 0; plugIn < 2; ++plugIn) {
        SCOPED_TRACE(plugIn);
        const std::vector<PortDescription> ports = describeSerialPorts();
        const auto port =
            std::find_if(ports.begin(), ports.end(), [&](const PortDescription& each) {
                return each.port == module->devicePath();
            });
        ASSERT_NE(port, ports.end()) << module->devicePath();
        const auto has = [&](const PortDetail& detail) {
            return std::find(port->details.begin(), port->details.end(), detail) !=
                   port->details.end();
        };
        EXPECT_TRUE(has({"driver", Gadget::kDriver}));
        EXPECT_TRUE(has({"usb", Gadget::kUsbId}));
        EXPECT_TRUE(has({"serial", Gadget::kSerial}));
        const int before = module->usbDeviceNumber();
        module->hangUp();
        module->plugBackIn();
        EXPECT_NE(module->usbDeviceNumber(), before) << "a plug-in is a new USB device";
    }
}

// A board that stops reading leaves the host's writes queued in the driver; closing
// the port must not wait for them (the tty's closing wait is 30 s).
TYPED_TEST(GadgetFacts, ClosingAfterAWriteTheBoardNeverTookReturnsWithoutTheClosingWait) {
    using namespace std::chrono;
    if constexpr (!requires { TypeParam::silentLine(); }) {
        GTEST_SKIP() << "the emulated chip passes on what the host writes at once, never "
                        "paced by its line: no write waits on it";
    } else {
        const auto line = TypeParam::silentLine();
        this->port.setPort(TypeParam::portName(*line));
        this->limitEachWriteTo(milliseconds(200));
        this->port.open();
        EXPECT_FALSE(
            comPortError([&] { this->port.writeStr(std::u16string(1 << 16, u'x')); }).empty());
        const auto start = steady_clock::now();
        this->port.close();
        const auto took = duration_cast<milliseconds>(steady_clock::now() - start);
        this->RecordProperty("close_ms", static_cast<int>(took.count()));
        // The write time-out's second for what was written, then the rest is dropped; far
        // below the driver's closing wait.
        EXPECT_LT(took, seconds(10));
    }
}

// What DriverFacts checks of the other lines beyond the rates, which are
// lab_usbchip_tests' table: the program leaves DTR and RTS off, at the first open
// after a plug-in (the tty's defaults) and at the next (the program's settings).
template <class Line> class ChipFacts : public PortTestBase {};
TYPED_TEST_SUITE(ChipFacts, ChipLines, LabLineNames);

TYPED_TEST(ChipFacts, DtrAndRtsAreOffAfterEveryOpen) {
    const auto module = TypeParam::module(true);
    this->port.setPort(TypeParam::portName(*module));
    for (int open = 0; open < 2; ++open) {
        SCOPED_TRACE(open);
        this->port.open();
        const auto lines = module->modemLines();
        EXPECT_FALSE(lines.dtr);
        EXPECT_FALSE(lines.rts);
        this->port.close();
    }
}

} // namespace
