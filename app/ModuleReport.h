// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "CommandSet.h"
#include "ConversationDriver.h"
#include "Outcomes.h"

#include <functional>
#include <optional>

class StatusLine;

// What the window says of the conversation with the module: the set it speaks and
// why it may be silent on the status line; a refused value, a reply that did not
// confirm a setting, and a reply of another set (with its mend) in a plain box. The
// module's own bytes stay in the answer box alone.
class ModuleReport {
public:
    ModuleReport(StatusLine& status, std::function<bool()> onBluetoothLink,
                 std::function<void()> portRateChanged);

    // A new connection: nothing known of the module yet.
    void reset();
    void say(ConversationDriver::Request request, const Outcome& outcome);

private:
    void confirmed(const Outcomes::Confirmed& confirmed);
    void showSet();

    StatusLine& m_status;
    std::function<bool()> m_onBluetoothLink;
    std::function<void()> m_portRateChanged;
    std::optional<CommandSet> m_set;
    // Within one request: the mend said with the other set's reply that follows it,
    // and the rate the port was moved to.
    std::optional<Outcomes::Mended> m_mended;
    std::optional<int> m_portMovedTo;
};
