// SPDX-License-Identifier: GPL-3.0-or-later
// The backend scenarios over a Bluetooth link: the kernel's rfcomm tty (/dev/rfcomm0,
// bound on the guest's computer controller) with the module side on the other
// controller; a lost link is the module's side closing it. The write time-out is
// skipped, as the module side has no line that stops reading.
#include "LinkScenarios.h"
#include "RfcommLine.h"
#include "UnplugScenarios.h"

INSTANTIATE_TYPED_TEST_SUITE_P(Bluetooth, LinkScenarios, RfcommLine, RfcommLineNames);
INSTANTIATE_TYPED_TEST_SUITE_P(Bluetooth, UnplugScenarios, RfcommLine, RfcommLineNames);
