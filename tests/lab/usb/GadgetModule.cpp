// SPDX-License-Identifier: GPL-3.0-or-later
#include "GadgetModule.h"

#include "ProcessState.h"
#include "SystemError.h"
#include "TtyArrivals.h"

#include <stdexcept>
#include <thread>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

using namespace std::chrono;

namespace {
// A TCG guest enumerates a full-speed device in under a second.
constexpr auto kPlugInTime = seconds(30);
} // namespace

GadgetModule::GadgetModule(const FarEndMaker& makeFarEnd, VirtualModule::Options options)
    : m_module([&] {
          // The gadget hands the host whatever the module sends at once; a real
          // module sends no faster than its line.
          options.streamAtLineRate = true;
          return options;
      }()),
      m_farEnd(makeFarEnd(m_module.devicePath())), m_bus(hostBusOf(m_farEnd->udc())) {
    m_modulePtyProbe =
        ::open(m_module.devicePath().c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (m_modulePtyProbe < 0)
        throwErrno("open " + m_module.devicePath());
    plugIn();
}

GadgetModule::~GadgetModule() {
    try {
        m_farEnd->unplug();
    } catch (const std::exception&) {
        // Unplugged already; taking the far end apart below is all that is left.
    }
    m_farEnd.reset();
    waitForNoHostTty(m_bus, kPlugInTime);
    ::close(m_modulePtyProbe);
}

void GadgetModule::plugIn() {
    const std::optional<HostTty> before = hostTtyOn(m_bus);
    TtyArrivals arrivals;
    m_farEnd->plug();
    m_tty = waitForNewHostTty(m_bus, before ? std::optional(before->deviceNumber) : std::nullopt,
                              arrivals, kPlugInTime);
}

void GadgetModule::sendHeld(std::string_view bytes) {
    m_module.send(bytes);
    const auto deadline = steady_clock::now() + seconds(10);
    int waiting = 0;
    while (::ioctl(m_modulePtyProbe, FIONREAD, &waiting) == 0 && waiting > 0) {
        if (steady_clock::now() > deadline)
            throw std::runtime_error("the gadget's far end does not read the module's line");
        std::this_thread::sleep_for(milliseconds(5));
    }
    // The far end writes what it read in the same pass.
    std::this_thread::sleep_for(milliseconds(50));
}

bool GadgetModule::waitForHostOpen(bool open, milliseconds timeout) const {
    return waitForDescriptorsOnDevice(devicePath(), open, timeout);
}

void GadgetModule::hangUp() {
    m_farEnd->unplug();
}

void GadgetModule::plugBackIn() {
    plugIn();
}

GadgetModule::ModemLines GadgetModule::modemLines() {
    const HostLineState line = m_farEnd->hostLine();
    return {line.dtr, line.rts};
}
