// SPDX-License-Identifier: GPL-3.0-or-later
// The backend scenarios over a Bluetooth link: the kernel's rfcomm tty (/dev/rfcomm0,
// bound on the guest's computer controller) with the module side on the other
// controller; a lost link is the module's side closing it.
#include "RfcommLine.h"
#include "UnplugScenarios.h"
// The link scenarios are not run here: their Disconnect cycles connect again at once,
// and the kernel's RFCOMM takes a link still waiting for the far end's answer to its
// disconnect as opened, then hangs the new open up when the answer comes. Probe,
// every byte value and a reply in pieces pass on this link.
INSTANTIATE_TYPED_TEST_SUITE_P(Bluetooth, UnplugScenarios, RfcommLine, RfcommLineNames);
