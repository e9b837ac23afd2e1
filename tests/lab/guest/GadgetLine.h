// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "AcmFarEnd.h"
#include "GadgetModule.h"
#include "ProcessState.h"
#include "UsbChipFarEnd.h"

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
//   kStopsReading                     whether its far end can stop reading (a
//                                     silent line)
//   refusedRates()                    the picker rates its driver refuses (where the
//                                     lab's DriverFacts checks its rates)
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
    static std::unique_ptr<SilentLine> silentLine() requires Gadget::kStopsReading {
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
    static constexpr bool kStopsReading = true;

    static std::unique_ptr<GadgetFarEnd> farEnd(const std::string& modulePty, bool readsHost) {
        AcmFarEnd::Place place;
        place.identity = {0x1d6b, 0x0104, "Quenlo Lab", "Lab board", kSerial};
        place.readsHost = readsHost;
        return std::make_unique<AcmFarEnd>(std::move(place), modulePty);
    }
    // The line coding carries any rate; the driver refuses none.
    static std::set<int> refusedRates() { return {}; }
};

// A USB serial adapter's chip played by lab-usb-chip on a UDC of its own, and what
// the port list shows of it.
struct UsbChipPlace {
    const char* testName;
    const char* chip; // lab-usb-chip's --chip
    const char* udc;
    const char* driver;
    const char* usbId;
    const char* serial;
};
inline constexpr UsbChipPlace kCh341{"Ch341",      "ch341",     "dummy_udc.1",
                                     "ch341-uart", "1a86:7523", "QUENLO-LINE-CH341"};
inline constexpr UsbChipPlace kCp2102{"Cp2102", "cp2102",    "dummy_udc.2",
                                      "cp210x", "10c4:ea60", "QUENLO-LINE-CP2102"};
inline constexpr UsbChipPlace kCp2104{"Cp2104", "cp2104",    "dummy_udc.3",
                                      "cp210x", "10c4:ea60", "QUENLO-LINE-CP2104"};
inline constexpr UsbChipPlace kPl2303Ta{"Pl2303Ta", "pl2303ta",  "dummy_udc.4",
                                        "pl2303",   "067b:2303", "QUENLO-LINE-PL2303TA"};

// A chip without flow control passes on whatever the host sends, and the emulated one
// does so at once, never paced by its line: the host's writes never wait on it.
template <const UsbChipPlace& Place> struct UsbChipGadget {
    static constexpr const char* kTestName = Place.testName;
    static constexpr const char* kDriver = Place.driver;
    static constexpr const char* kUsbId = Place.usbId;
    static constexpr const char* kSerial = Place.serial;
    static constexpr bool kStopsReading = false;

    static std::unique_ptr<GadgetFarEnd> farEnd(const std::string& modulePty, bool /*readsHost*/) {
        return std::make_unique<UsbChipFarEnd>(
            UsbChipFarEnd::Place{Place.chip, Place.udc, std::string("quenlo_line_") + Place.chip,
                                 Place.serial},
            modulePty);
    }
};

using AcmLine = GadgetLine<AcmGadget>;
using Ch341Line = GadgetLine<UsbChipGadget<kCh341>>;
using Cp2102Line = GadgetLine<UsbChipGadget<kCp2102>>;
using Cp2104Line = GadgetLine<UsbChipGadget<kCp2104>>;
using Pl2303TaLine = GadgetLine<UsbChipGadget<kPl2303Ta>>;
// The gadget lines, for the typed tests (names as LabLineNames gives them).
using ChipLines = testing::Types<Ch341Line, Cp2102Line, Cp2104Line, Pl2303TaLine>;
using GadgetLines = testing::Types<AcmLine, Ch341Line, Cp2102Line, Cp2104Line, Pl2303TaLine>;
