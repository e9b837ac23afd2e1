// SPDX-License-Identifier: GPL-3.0-or-later
// The backend scenarios on the kernel's own serial drivers: the 8250 behind a 16550
// and ftdi_sio behind an FTDI adapter, each with the lab's module at its far end.
#include "LabLine.h"
#include "LinkScenarios.h"
#include "UnplugScenarios.h"
INSTANTIATE_TYPED_TEST_SUITE_P(Lab, LinkScenarios, LabLines, LabLineNames);
// Only a USB adapter can be pulled out.
INSTANTIATE_TYPED_TEST_SUITE_P(Lab, UnplugScenarios, testing::Types<LabLine<UsbAdapter>>,
                               LabLineNames);
