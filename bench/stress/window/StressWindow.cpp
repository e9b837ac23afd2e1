// SPDX-License-Identifier: GPL-3.0-or-later
#include "StressWindow.h"

#include "FormDriver.h"
#include "LinkNames.h"

// The picker lists the ports once, when the window is made, so the link is there
// before the window and the user can choose it.
StressWindow::StressWindow()
    : m_linkName(uniqueLinkName("stress")),
      m_firstModule(std::make_unique<VirtualModule>(moduleOptions())) {
    // Shown, then its port chosen while the first module still exists, since the picker only lists
    // what was there when the window was made.
    showWindow(m_form);
    choosePort(m_form, m_firstModule->linkPath());
    // Once chosen, the link name stays in the picker; each scenario then makes its own module
    // under it, one at a time.
    m_firstModule.reset();
    m_connectButton = button(m_form, "Button1");
    m_memo = component<AnswerEdit>(m_form, "Memo1");
}

VirtualModule::Options StressWindow::moduleOptions() const {
    VirtualModule::Options options = VirtualModule::Options::recordOnly();
    options.linkName = m_linkName;
    return options;
}

double StressWindow::clickConnectButton(HangGuard& guard, const std::string& what) {
    // The click runs inside the guard's timing, whose result is the seconds returned.
    return guard.timed(what, [&] { click(m_connectButton); });
}

bool StressWindow::showsConnected() const {
    // Both the port's state and the button's text must agree; either alone does not count.
    return m_form.ComPort1.connected() && m_connectButton->text() == "Disconnect";
}

bool StressWindow::showsDisconnected() const {
    return !m_form.ComPort1.connected() && m_connectButton->text() == "Connect";
}

std::pair<std::uint64_t, std::uint64_t> StressWindow::boxState() const {
    const AnswerText& text = m_memo->text();
    // Size and line count together, so an append changes at least one of them.
    return {text.size(), text.lineCount()};
}

long long StressWindow::shownCharacters() const {
    return ::shownCharacters(m_memo->text());
}

std::uint64_t StressWindow::nextLineNumber() const {
    const AnswerText& text = m_memo->text();
    // An empty box gives 0 whatever lineCount reports; otherwise the next line takes the number
    // lineCount gives.
    return text.size() == 0 ? 0 : text.lineCount();
}
