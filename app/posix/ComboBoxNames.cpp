// SPDX-License-Identifier: GPL-3.0-or-later
// Qt's own combo box interface publishes the shown entry as the name here.
#include "ComboBoxNames.h"

#include "AccessibleComboBox.h"

void readComboBoxesByTheirNames() {
    // Qt keeps a factory only once, however often it is installed.
    QAccessible::installFactory(&AccessibleComboBox::factory);
}
