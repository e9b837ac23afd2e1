// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProgramArguments.h"

#include "TerminalText.h"

#include <windows.h>

#include <shellapi.h>

std::vector<std::string> programArguments(int, char**) {
    // argv is in the ANSI code page, which can't hold every name a person types;
    // the wide command line holds it exactly.
    int count = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> arguments;
    for (int i = 1; wide != nullptr && i < count; ++i) {
        const std::wstring_view argument(wide[i]);
        arguments.push_back(utf8FromText(std::u16string(argument.begin(), argument.end())));
    }
    LocalFree(wide);
    return arguments;
}

void useUtf8Output() {
    SetConsoleOutputCP(CP_UTF8);
}
