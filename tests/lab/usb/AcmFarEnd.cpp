// SPDX-License-Identifier: GPL-3.0-or-later
#include "AcmFarEnd.h"

#include "HostTty.h"
#include "LineRate.h"

AcmFarEnd::AcmFarEnd(Place place, const std::string& modulePty)
    : m_place(std::move(place)), m_gadget(m_place.gadgetName, m_place.identity),
      m_monitor(hostBusOf(m_place.udc)) {
    const auto function = m_gadget.addFunction("acm.usb0");
    m_gadgetTty = "/dev/ttyGS" + readAttribute(function / "port_num");
    m_bridge = std::make_unique<TtyBridge>(
        modulePty, [this](int pty) { takeRequests(pty); }, m_place.readsHost);
}

AcmFarEnd::~AcmFarEnd() {
    m_bridge.reset(); // before the gadget and the monitor it reads
}

void AcmFarEnd::plug() {
    m_gadget.bind(m_place.udc);
    m_bridge->attach(m_gadgetTty);
}

void AcmFarEnd::unplug() {
    m_bridge->detach();
    m_gadget.unbind();
}

HostLineState AcmFarEnd::hostLine() {
    takeRequests(-1);
    const std::lock_guard lock(m_lineMutex);
    return m_line;
}

void AcmFarEnd::takeRequests(int modulePty) {
    const std::lock_guard lock(m_lineMutex);
    long long rate = m_line.rate;
    m_monitor.drain([&](std::string_view event) {
        const std::optional<AcmRequest> request = acmRequestIn(event);
        if (!request)
            return;
        if (request->kind == AcmRequest::Kind::LineCoding) {
            rate = request->rate;
        } else {
            m_line.dtr = request->dtr;
            m_line.rts = request->rts;
        }
    });
    m_line.rate = rate;
    // The module hears the host's rate: a module at another rate misframes. A
    // pseudo-terminal takes any rate; only the bridge's thread sets it.
    if (modulePty >= 0 && rate > 0 && rate != m_moduleRate &&
        setLineRate(modulePty, static_cast<int>(rate)))
        m_moduleRate = rate;
}
