// SPDX-License-Identifier: GPL-3.0-or-later
// The backend scenarios over a Bluetooth link: the kernel's rfcomm tty (/dev/rfcomm0,
// bound on the guest's computer controller) with the module side on the other
// controller. The link is lost two ways: the module's side closes it, or the
// computer's own controller goes down.
#include "LinkScenarios.h"
#include "RfcommLine.h"
#include "UnplugScenarios.h"
using RfcommLinkLosses = testing::Types<RfcommModuleCloses, RfcommControllerDown>;
INSTANTIATE_TYPED_TEST_SUITE_P(Bluetooth, LinkScenarios, testing::Types<RfcommModuleCloses>,
                               RfcommLineNames);
INSTANTIATE_TYPED_TEST_SUITE_P(Bluetooth, UnplugScenarios, RfcommLinkLosses, RfcommLineNames);
