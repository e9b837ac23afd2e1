// SPDX-License-Identifier: GPL-3.0-or-later
// Qt's own combo box interface publishes the accessible name here (on Windows, to
// UI Automation) and the shown entry as the value: nothing to add.
#include "ComboBoxNames.h"

void readComboBoxesByTheirNames() {}
