// SPDX-License-Identifier: GPL-3.0-or-later
#include "StressWindow.h"

#include "FormDriver.h"

#include <QTest>

#include <stdexcept>

#include <unistd.h>

namespace {
std::string stressLinkName() {
    return "btconfig-stress-" + std::to_string(::getpid());
}
} // namespace

// The picker lists the ports once, when the window is made, so the link is there
// before the window and the user can choose it.
StressWindow::StressWindow()
    : m_linkName(stressLinkName()),
      m_firstModule(std::make_unique<VirtualModule>(moduleOptions())) {
    m_form.show();
    if (!QTest::qWaitForWindowExposed(&m_form))
        throw std::runtime_error("the window was not shown");
    choose(component<QComboBox>(m_form, "ComComboBox1"),
           QString::fromStdString(m_firstModule->linkPath()));
    m_firstModule.reset();
    m_connectButton = button(m_form, "Button1");
    m_memo = component<QPlainTextEdit>(m_form, "Memo1");
}

VirtualModule::Options StressWindow::moduleOptions() const {
    VirtualModule::Options options = VirtualModule::Options::recordOnly();
    options.linkName = m_linkName;
    return options;
}

double StressWindow::clickConnectButton(HangGuard& guard, const std::string& what) {
    return guard.timed(what, [&] { click(m_connectButton); });
}

bool StressWindow::showsConnected() const {
    return m_form.ComPort1.connected() && m_connectButton->text() == "Disconnect";
}

bool StressWindow::showsDisconnected() const {
    return !m_form.ComPort1.connected() && m_connectButton->text() == "Connect";
}

std::pair<int, int> StressWindow::boxState() const {
    const QTextDocument& document = *m_memo->document();
    return {document.characterCount(), document.blockCount()};
}

long long StressWindow::shownCharacters() const {
    const QTextDocument& document = *m_memo->document();
    return document.characterCount() - document.blockCount();
}

int StressWindow::nextLineNumber() const {
    const QTextDocument& document = *m_memo->document();
    return document.isEmpty() ? 0 : document.blockCount();
}
