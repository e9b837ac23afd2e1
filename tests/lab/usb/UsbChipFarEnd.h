// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "GadgetFarEnd.h"
#include "OtherProgram.h"

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A USB serial adapter's chip (CH340, CP2102, CP2104, PL2303TA) as a gadget's far
// end: lab-usb-chip on its UDC, fed the module's pseudo-terminal slave, which it runs
// at the rate its clock makes of the host's request. Plug and unplug are its
// commands; the host's line is its answer to "state", which counts every request
// the host saw answered before. A thread reads what the chip says as it says it, so
// a chip that reports overruns by the hundred never waits on a full pipe.
class UsbChipFarEnd : public GadgetFarEnd {
public:
    struct Place {
        std::string chip;       // lab-usb-chip's --chip
        std::string udc;        // dummy_udc.1 .. .4
        std::string gadgetName; // the configfs gadget's name
        std::string serial;     // the USB serial number
    };

    // The chip program starts (and binds) at the first plug().
    UsbChipFarEnd(Place place, std::string modulePty);
    // Has the chip quit, which pulls it and removes its gadget; a chip that failed,
    // did not quit or stalled a request of its driver is a test failure.
    ~UsbChipFarEnd() override;
    UsbChipFarEnd(const UsbChipFarEnd&) = delete;
    UsbChipFarEnd& operator=(const UsbChipFarEnd&) = delete;

    const std::string& udc() const override { return m_place.udc; }
    void plug() override;
    void unplug() override;
    HostLineState hostLine() override;

private:
    void readReports();
    // Sends `command` and waits for the report that begins with `answer`; throws
    // std::runtime_error when none comes.
    std::string ask(const std::string& command, const std::string& answer);

    Place m_place;
    std::string m_modulePty;
    std::unique_ptr<OtherProgram> m_program;
    bool m_plugged = false;

    std::mutex m_mutex;
    std::condition_variable m_reported;
    std::deque<std::string> m_answers; // bound, unbound, state: what ask() waits for
    std::vector<std::string> m_stalls;
    bool m_ended = false; // its output ended
    std::thread m_reader;
};
