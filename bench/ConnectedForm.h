// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "FormDriver.h"
#include "TApplication.h"
#include "Unit1.h"
#include "VirtualModule.h"

#include "AnswerEdit.h"

#include <vector>

// What every receive benchmark starts from: the real window on the offscreen
// platform, connected to a silent virtual module on a pseudo-terminal, with
// boxes printed instead of shown (nobody is there to click them).
class ConnectedForm {
public:
    // Throws std::runtime_error when the window can't connect to the module.
    ConnectedForm(int& argc, char** argv);

    VirtualModule& module() { return m_module; }
    TForm1& form() { return m_form; }
    AnswerEdit& memo() { return *m_memo; }
    // Threads the connect started (the port's watch thread), by kernel thread id.
    const std::vector<int>& linkThreads() const { return m_linkThreads; }

private:
    struct OffscreenPlatform {
        OffscreenPlatform();
    };
    OffscreenPlatform m_platform; // before the application object reads it
    TApplication m_application;
    VirtualModule m_module;
    TForm1 m_form;
    AnswerEdit* m_memo = nullptr;
    std::vector<int> m_linkThreads;
};

// Kernel ids of this process's threads.
std::vector<int> threadIds();
