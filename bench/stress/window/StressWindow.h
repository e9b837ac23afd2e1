// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "AnswerEdit.h"
#include "DialogRecorder.h"
#include "HangGuard.h"
#include "Unit1.h"
#include "VirtualModule.h"

#include <QPushButton>

#include <memory>
#include <string>
#include <utility>

// The real window on the offscreen platform, worked as a user works it, with every
// box it shows recorded. Its port is chosen once in the port picker: a registered
// link name, under which each scenario's virtual modules appear in turn, as a
// module plugged into the same adapter does.
class StressWindow {
public:
    StressWindow();

    TForm1& form() { return m_form; }
    QPushButton& connectButton() { return *m_connectButton; }
    AnswerEdit& memo() { return *m_memo; }
    const DialogRecorder& dialogs() const { return m_dialogs; }

    // A silent module under the window's link name (only one may live at a time).
    VirtualModule::Options moduleOptions() const;

    // Clicks Connect/Disconnect under the guard; returns the seconds the click took.
    double clickConnectButton(HangGuard& guard, const std::string& what);
    // The port's state as the user sees it: open and the button reads "Disconnect".
    bool showsConnected() const;
    bool showsDisconnected() const;

    // What the answer box holds: changes with every append.
    std::pair<std::uint64_t, std::uint64_t> boxState() const;
    // Characters the box holds, its line breaks not counted.
    long long shownCharacters() const;
    // The number the box's next appended line will have.
    std::uint64_t nextLineNumber() const;

private:
    std::string m_linkName;
    // Registered before the window lists the ports; it goes once the port is chosen.
    std::unique_ptr<VirtualModule> m_firstModule;
    DialogRecorder m_dialogs;
    TForm1 m_form;
    QPushButton* m_connectButton = nullptr;
    AnswerEdit* m_memo = nullptr;
};
