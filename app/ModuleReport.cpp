// SPDX-License-Identifier: GPL-3.0-or-later
#include "ModuleReport.h"

#include "OutcomeTexts.h"
#include "ProgramBoxes.h"
#include "StatusLine.h"
#include "StatusTexts.h"

#include <utility>

namespace {

using Request = ConversationDriver::Request;

// This maps a request to the setting named in an unexpected-reply message. say() never passes
// FindSet here, because it reports that case on the status line. SetName, and any value outside
// the enumerators, gives Name.
Outcomes::Setting settingOf(Request request) {
    switch (request) {
    case Request::SetPin:
        return Outcomes::Setting::Pin;
    case Request::SetModuleRate:
        return Outcomes::Setting::ModuleRate;
    case Request::FindSet:
    case Request::SetName:
        break;
    }
    return Outcomes::Setting::Name;
}

// This merges the lambdas into one visitor for std::visit, which fails to compile unless every
// alternative of Outcome has a handler.
template <class... Handlers> struct Overloaded : Handlers... { using Handlers::operator()...; };

} // namespace

ModuleReport::ModuleReport(StatusLine& status, std::function<bool()> onBluetoothLink,
                           std::function<void()> portRateChanged)
    : m_status(status), m_onBluetoothLink(std::move(onBluetoothLink)),
      m_portRateChanged(std::move(portRateChanged)) {}

// Every remembered fact about the module is forgotten and the status line is emptied, so nothing
// from an earlier connection is said again.
void ModuleReport::reset() {
    m_set.reset();
    m_mended.reset();
    m_portMovedTo.reset();
    m_status.say(QString());
}

void ModuleReport::showSet() {
    // Until a set is found, the status line names the plain set.
    m_status.say(StatusTexts::commandSetFound(m_set.value_or(CommandSet::Plain)));
}

void ModuleReport::say(Request request, const Outcome& outcome) {
    std::visit(Overloaded{
                   [](const Outcomes::Exchanged&) {}, // the answer box has shown the reply
                   [this](const Outcomes::LineRate& rate) {
                       // The rate is kept so that confirmed() can say the port followed the module
                       // to it, and the callback tells the window that the port's rate changed.
                       m_portMovedTo = rate.rate;
                       m_portRateChanged();
                   },
                   [this](const Outcomes::SetFound& found) {
                       m_set = found.set;
                       showSet();
                   },
                   [this](const Outcomes::AtSetsAnswered&) { showSet(); },
                   [this](const Outcomes::OtherSet& other) {
                       m_set = other.found;
                       showSet();
                   },
                   [this, request](const Outcomes::Unexpected& unexpected) {
                       // While the set is being looked for, an odd answer goes on the status line;
                       // for a setting it goes in a box naming what was asked.
                       if (request == Request::FindSet)
                           m_status.say(StatusTexts::unknownAnswer());
                       else
                           showPlainMessage(
                               OutcomeTexts::unexpectedReply(settingOf(request), unexpected));
                   },
                   [this](const Outcomes::Silence&) {
                       // The silence text depends on whether the callback reports a Bluetooth
                       // link.
                       m_status.say(StatusTexts::silence(m_onBluetoothLink()));
                   },
                   [this](const Outcomes::Confirmed& done) { confirmed(done); },
                   [this](const Outcomes::Mended& mended) { m_mended = mended; },
                   [this](const Outcomes::OtherSetReply& shown) {
                       m_set = shown.shown;
                       showSet();
                       showPlainMessage(OutcomeTexts::otherSetReply(shown, m_mended));
                       m_mended.reset();
                   },
                   [](const Outcomes::Refused& refused) {
                       showPlainMessage(OutcomeTexts::refused(refused.reason));
                   },
                   [](const Outcomes::InfoValue&) {}, // the window asks for none
                   [this](const Outcomes::Done&) {
                       // Done ends the request, so its mend and port rate cannot colour the next
                       // request's texts.
                       m_mended.reset();
                       m_portMovedTo.reset();
                   },
               },
               outcome);
}

void ModuleReport::confirmed(const Outcomes::Confirmed& done) {
    using ReadBack = Outcomes::Confirmed::ReadBack;
    // When the setting was read back at a rate the port moved to, say 38400, only "followed to
    // 38400" is said. Without such a move, the read-back decides the text instead.
    if (done.readAtNewRate && m_portMovedTo) {
        m_status.say(StatusTexts::followedTo(*m_portMovedTo));
        return;
    }
    switch (done.readBack) {
    case ReadBack::NotReported:
    case ReadBack::Matched:
        showSet();
        return;
    case ReadBack::Refused:
        // The flag tells takenNotReadBack() whether the read-back was noise (true) or refused
        // (false).
        m_status.say(StatusTexts::takenNotReadBack(false));
        return;
    case ReadBack::Noise:
        m_status.say(StatusTexts::takenNotReadBack(true));
        return;
    }
}
