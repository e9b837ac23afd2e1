// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class TComPort;

// The port's rate in bits per second, a custom one included.
int portRate(const TComPort& port);
// Runs the port at `rate`: a rate of the pickers as that entry, any other as the
// custom rate.
void runPortAt(TComPort& port, int rate);
