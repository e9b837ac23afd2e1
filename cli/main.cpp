// SPDX-License-Identifier: GPL-3.0-or-later
// quenlo-btctl: the module's name, PIN and rate from a terminal or a script.
#include "CommandLine.h"
#include "HelpText.h"
#include "Interrupts.h"
#include "ProgramArguments.h"
#include "Subcommands.h"

#include <iostream>

int main(int argc, char** argv) {
    useUtf8Output();
    Invocation invocation;
    try {
        invocation = parseCommandLine(programArguments(argc, argv));
    } catch (const UsageError& error) {
        std::cerr << "quenlo-btctl: " << error.what() << "\nTry 'quenlo-btctl --help'."
                  << std::endl;
        return exitCode(ExitStatus::UsageError);
    }
    if (invocation.showHelp) {
        std::cout << helpText();
        return exitCode(ExitStatus::Success);
    }
    if (invocation.showVersion) {
        std::cout << versionText();
        return exitCode(ExitStatus::Success);
    }
    TaskLoop loop;
    // Before the port's watch thread starts, so that it inherits the signal mask.
    const InterruptWatch interrupts([&loop] { loop.stop(); });
    return exitCode(runSubcommand(invocation, loop, std::cout, std::cerr));
}
