// SPDX-License-Identifier: GPL-3.0-or-later
#include "Desktop.h"

#include "Process.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

Desktop::Desktop() {
    for (const std::string& setting : m_desktop.environment()) {
        const auto equals = setting.find('=');
        ::setenv(setting.substr(0, equals).c_str(), setting.substr(equals + 1).c_str(), 1);
    }
    // A home and a runtime folder of its own: no settings and no registered port of
    // the user's reach the programs.
    char folder[] = "/tmp/quenlo-bench-XXXXXX";
    if (::mkdtemp(folder) == nullptr)
        throw std::runtime_error("mkdtemp failed");
    m_folder = folder;
    const std::string home = m_folder + "/home";
    const std::string runtime = m_folder + "/runtime";
    std::filesystem::create_directories(home);
    std::filesystem::create_directories(runtime);
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    ::setenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1", 1);
    ::unsetenv("WAYLAND_DISPLAY");
}

Desktop::~Desktop() {
    std::filesystem::remove_all(m_folder);
}

std::vector<pid_t> Desktop::accessibilityProcesses() const {
    // The launcher's bus starts the registry, which leaves it: so both are found by
    // the display they were started for, and the launcher's bus daemon as its child.
    const std::string display = "DISPLAY=" + m_desktop.display() + '\0';
    std::vector<pid_t> processes;
    for (const char* name : {"at-spi-bus-launcher", "at-spi2-registryd"}) {
        for (const pid_t pid : processesNamed(name)) {
            std::ifstream environment("/proc/" + std::to_string(pid) + "/environ");
            const std::string variables((std::istreambuf_iterator<char>(environment)),
                                        std::istreambuf_iterator<char>());
            if (variables.find(display) == std::string::npos)
                continue;
            processes.push_back(pid);
            for (const pid_t child : descendants(pid))
                processes.push_back(child);
        }
    }
    return processes;
}
