// SPDX-License-Identifier: GPL-3.0-or-later
// What every backend's port must do against a module, here over pseudo-terminals
// with the virtual module on the far end.
#include "LinkScenarios.h"
#include "PtyLine.h"

INSTANTIATE_TYPED_TEST_SUITE_P(Pty, LinkScenarios, PtyLine);
