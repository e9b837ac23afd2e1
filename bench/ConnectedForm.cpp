// SPDX-License-Identifier: GPL-3.0-or-later
#include "ConnectedForm.h"

#include "DialogSeam.h"

#include <QPushButton>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>

using namespace std::chrono_literals;

ConnectedForm::OffscreenPlatform::OffscreenPlatform() {
    // Set only when unset, so a platform named in the environment still wins; this member is
    // declared before the application object, so it runs first.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

ConnectedForm::ConnectedForm(int& argc, char** argv)
    : m_application(argc, argv), m_module(VirtualModule::Options::recordOnly()) {
    DialogSeam::setHandler([](const DialogRequest& request) {
        std::printf("box: %s\n", qPrintable(request.text));
        return QMessageBox::Ok;
    });
    showWindow(m_form);
    m_form.ComPort1.setPort(m_module.devicePath());
    // Threads alive before the connect are noted, so that any id found only afterwards is counted
    // as one the connect started.
    const std::vector<int> before = threadIds();
    connectTo(m_form, m_module);
    for (const int id : threadIds()) {
        if (std::find(before.begin(), before.end(), id) == before.end())
            m_linkThreads.push_back(id);
    }
    // Found by object name among the form's children.
    m_memo = m_form.findChild<AnswerEdit*>("Memo1");
}

std::vector<int> threadIds() {
    std::vector<int> ids;
    // Each entry under /proc/self/task is a directory named by one thread's kernel id, so its name
    // parses as that number.
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task"))
        ids.push_back(std::stoi(entry.path().filename().string()));
    return ids;
}
