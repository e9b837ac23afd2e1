// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "AcmFarEnd.h"
#include "GadgetModule.h"
#include "ProcessState.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <memory>
#include <set>
#include <string>

// USB serial gadgets made inside the lab guest as Lines for the port scenarios: a
// gadget line is one kind of far end (`Gadget::farEnd`, see GadgetFarEnd) with the
// virtual module on its pseudo-terminal, and the host's own driver on the port.
// Gadget says:
//   kTestName                         the tests' name for it
//   farEnd(modulePty, readsHost)      its far end, reading what the host sends or not
//   kDriver, kUsbId, kSerial          what the port list shows of it
//   refusedRates()                    the picker rates its driver refuses
template <class Gadget> struct GadgetLine {
    using Module = GadgetModule;
    using LabDevice = Gadget;

    static std::unique_ptr<Module> module(bool answerCommands) {
        VirtualModule::Options options;
        options.answerCommands = answerCommands;
        return withModule(options);
    }
    static std::unique_ptr<Module> withModule(VirtualModule::Options options,
                                              bool readsHost = true) {
        return std::make_unique<Module>(
            [readsHost](const std::string& pty) { return Gadget::farEnd(pty, readsHost); },
            std::move(options));
    }
    static std::string portName(const Module& module) { return module.devicePath(); }
    static bool released(const Module& module) {
        return descriptorsOnDevice(module.devicePath()) == 0;
    }

    // A board that stops reading: the gadget's buffers fill and the host's write waits.
    using SilentLine = Module;
    static std::unique_ptr<SilentLine> silentLine() {
        return withModule(VirtualModule::Options::recordOnly(), false);
    }

    static constexpr int kWriteTimedOut = ETIMEDOUT;
    static constexpr int kCloseCycles = 40; // an emulated machine is slow
};

// A board with its own USB serial port (cdc_acm, /dev/ttyACMn) on the first UDC.
struct AcmGadget {
    static constexpr const char* kTestName = "CdcAcm";
    static constexpr const char* kDriver = "cdc_acm";
    static constexpr const char* kUsbId = "1d6b:0104";
    static constexpr const char* kSerial = "QUENLO-ACM-1";

    static std::unique_ptr<GadgetFarEnd> farEnd(const std::string& modulePty, bool readsHost) {
        AcmFarEnd::Place place;
        place.identity = {0x1d6b, 0x0104, "Quenlo Lab", "Lab board", kSerial};
        place.readsHost = readsHost;
        return std::make_unique<AcmFarEnd>(std::move(place), modulePty);
    }
    // The line coding carries any rate; the driver refuses none.
    static std::set<int> refusedRates() { return {}; }
};

using AcmLine = GadgetLine<AcmGadget>;
// The gadget lines, for the typed tests (names as LabLineNames gives them).
using GadgetLines = testing::Types<AcmLine>;
