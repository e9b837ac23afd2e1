// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Makes assistive technology read a combo box with an accessible name by that name,
// with its shown entry as its value, as it reads every other component. Once before
// the first combo box is read; again does nothing.
void readComboBoxesByTheirNames();
