// SPDX-License-Identifier: GPL-3.0-or-later
// The backend scenarios on USB serial gadgets made inside the guest, with the host's
// own driver on the port (cdc_acm), and what only a gadget shows: its details in the
// port list, the rate the host's line coding carries, bytes the gadget held from
// before the open.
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

} // namespace
