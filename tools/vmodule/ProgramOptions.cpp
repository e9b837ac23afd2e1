// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProgramOptions.h"

#include "ProjectInfo.h"
#include "RuntimeLink.h"

#include <charconv>
#include <string_view>

namespace {

int positiveNumber(std::string_view option, std::string_view text, int largest) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value <= 0 || value > largest) {
        throw UsageError(std::string(option) + " wants a whole number from 1 to " +
                         std::to_string(largest) + ", not \"" + std::string(text) + "\"");
    }
    return value;
}

} // namespace

ProgramOptions parseProgramOptions(int argc, const char* const* argv) {
    ProgramOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view option = argv[i];
        const auto value = [&]() -> std::string_view {
            if (i + 1 >= argc) {
                throw UsageError(std::string(option) + " wants a value");
            }
            return argv[++i];
        };
        if (option == "--name") {
            options.linkName = value();
            if (!RuntimeLink::isValidName(options.linkName)) {
                throw UsageError("--name wants one plain file name (no '/', no \"..\"), not \"" +
                                 options.linkName + "\"");
            }
        } else if (option == "--baud") {
            options.baudRate = positiveNumber(option, value(), 4000000);
        } else if (option == "--quiet-gap") {
            options.quietGapMs = positiveNumber(option, value(), 10000);
        } else if (option == "--command-set") {
            const std::string_view set = value();
            if (set == "plain") {
                options.commandSet = VirtualModule::CommandSet::Plain;
            } else if (set == "crlf") {
                options.commandSet = VirtualModule::CommandSet::CrLf;
            } else {
                throw UsageError("--command-set wants plain or crlf, not \"" + std::string(set) +
                                 "\"");
            }
        } else if (option == "--stream") {
            options.stream = true;
        } else if (option == "--answer-in-pieces") {
            options.answerInPieces = true;
        } else if (option == "--help" || option == "-h") {
            options.showHelp = true;
        } else if (option == "--version") {
            options.showVersion = true;
        } else {
            throw UsageError("unknown option \"" + std::string(option) + "\"");
        }
    }
    return options;
}

const char* usageText() {
    return "Usage: quenlo-vmodule [OPTION]...\n"
           "Plays a serial Bluetooth module that takes AT commands, on a pseudo-terminal\n"
           "registered as $XDG_RUNTIME_DIR/serial/NAME (/run/user/<uid>/serial/NAME when\n"
           "XDG_RUNTIME_DIR is not set), where the configurator's port picker finds it.\n"
           "  --name NAME         link name (default quenlo-vmodule)\n"
           "  --baud RATE         the module's rate at start (default 9600)\n"
           "  --quiet-gap MS      silence that ends a command (default 40)\n"
           "  --command-set SET   plain (default): commands without a terminator, \"AT\",\n"
           "                      \"AT+NAME<name>\", \"AT+PIN<pin>\", \"AT+BAUD<1..8>\";\n"
           "                      crlf: the other command set, each command ended by\n"
           "                      CR LF and answered with lines ended by CR LF: \"OK\"\n"
           "                      to AT, AT+NAME=<name> and AT+PSWD=<pin>, \"+VERSION:...\"\n"
           "                      and \"OK\" to AT+VERSION?, \"ERROR:(0)\" to any other\n"
           "                      line; bytes without CR LF are held as the start of\n"
           "                      the next line, and get no answer\n"
           "  --stream            send a pattern to the host without pause\n"
           "  --answer-in-pieces  send each reply one byte at a time, 100 ms apart\n"
           "  -h, --help          show this text and exit\n"
           "  --version           show the version and exit\n"
           "The first line printed is \"registered LINK -> DEVICE ...\"; then one line for\n"
           "each open and close of the port by the host, each command received, each\n"
           "line taken (crlf) and each reply (bytes outside printable ASCII shown as\n"
           "\\xNN). SIGINT, SIGTERM, SIGHUP or SIGQUIT ends it, and so does the end of\n"
           "whoever reads what it prints; SIGUSR1 unplugs the module (the device goes\n"
           "away) and ends it.\n";
}

std::string versionText() {
    return std::string("quenlo-vmodule ") + projectVersion + "\n";
}
