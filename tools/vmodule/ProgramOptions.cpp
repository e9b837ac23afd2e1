// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProgramOptions.h"

#include "ProjectInfo.h"
#include "RuntimeLink.h"

#include <array>
#include <charconv>
#include <chrono>
#include <string_view>
#include <utility>

namespace {

// The whole text must parse as an int within [smallest, largest]; trailing characters, an empty
// text and an overflow are all refused. Example: numberFrom(0, "--guard-time", "70000", 60000)
// throws "--guard-time wants a whole number from 0 to 60000, not "70000"".
int numberFrom(int smallest, std::string_view option, std::string_view text, int largest) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < smallest ||
        value > largest) {
        throw UsageError(std::string(option) + " wants a whole number from " +
                         std::to_string(smallest) + " to " + std::to_string(largest) + ", not \"" +
                         std::string(text) + "\"");
    }
    return value;
}

// For the options where 0 makes no sense, such as a rate or a quiet gap.
int positiveNumber(std::string_view option, std::string_view text, int largest) {
    return numberFrom(1, option, text, largest);
}

// Name-to-value pairs, kept in the order that oneOf lists them in its error message.
template <typename Value, std::size_t Count>
using Choices = std::array<std::pair<std::string_view, Value>, Count>;

constexpr Choices<VirtualModule::CommandSet, 3> kCommandSets{{
    {"plain", VirtualModule::CommandSet::Plain},
    {"crlf", VirtualModule::CommandSet::CrLf},
    {"okplus", VirtualModule::CommandSet::OkPlus},
}};
constexpr Choices<VirtualModule::QueryForm, 2> kQueryForms{{
    {"get", VirtualModule::QueryForm::Get},
    {"key", VirtualModule::QueryForm::Key},
}};
constexpr Choices<VirtualModule::VersionQuery, 3> kVersionQueries{{
    {"vers", VirtualModule::VersionQuery::Vers},
    {"verr", VirtualModule::VersionQuery::Verr},
    {"none", VirtualModule::VersionQuery::None},
}};
// false is the usual firmware, true the clone that wants CR LF (OkPlusCommandSet::Firmware::crLf).
constexpr Choices<bool, 2> kLineEnds{{
    {"none", false},
    {"crlf", true},
}};

// Exact, case-sensitive match, tried in table order. The list of names for the error message is
// built as the scan goes and is thrown away on a match. For kCommandSets the message reads "plain,
// crlf or okplus", and for a two-entry table "get or key".
template <typename Value, std::size_t Count>
Value oneOf(std::string_view option, std::string_view text, const Choices<Value, Count>& choices) {
    std::string names;
    for (std::size_t i = 0; i < Count; ++i) {
        if (choices[i].first == text)
            return choices[i].second;
        names += (i == 0 ? "" : i + 1 == Count ? " or " : ", ") + std::string(choices[i].first);
    }
    throw UsageError(std::string(option) + " wants " + names + ", not \"" + std::string(text) +
                     "\"");
}

// An option that only a module of one command set has.
void requireSet(bool given, std::string_view option, VirtualModule::CommandSet chosen,
                VirtualModule::CommandSet itsSet, std::string_view itsName) {
    // Fails only when the option was given and some other set was chosen. It runs after the whole
    // command line is read, so the option may come before or after --command-set.
    if (given && chosen != itsSet) {
        throw UsageError(std::string(option) + " is for --command-set " + std::string(itsName));
    }
}

} // namespace

// Arguments are read left to right, and a repeated option keeps its last value. --help and
// --version only set flags, so a bad option after them still throws.
ProgramOptions parseProgramOptions(int argc, const char* const* argv) {
    ProgramOptions options;
    // The query form, version query and line end each have a default value, so the value alone
    // can't show whether the option was given. "--query-form get" with the plain set must still be
    // refused.
    struct {
        bool queryForm = false;
        bool versionQuery = false;
        bool lineEnd = false;
    } given;
    for (int i = 1; i < argc; ++i) {
        const std::string_view option = argv[i];
        // Takes the next argument as the value, whatever it looks like, and moves `i` past it.
        // "--baud --name" hands "--name" to numberFrom, which refuses it.
        const auto value = [&]() -> std::string_view {
            if (i + 1 >= argc) {
                throw UsageError(std::string(option) + " wants a value");
            }
            return argv[++i];
        };
        if (option == "--name") {
            // Checked after it is stored, so the message can quote the refused name.
            options.linkName = value();
            if (!RuntimeLink::isValidName(options.linkName)) {
                throw UsageError("--name wants one plain file name (no '/', no \"..\"), not \"" +
                                 options.linkName + "\"");
            }
        } else if (option == "--baud") {
            // Upper bounds: 4,000,000 for the rate and 10,000 ms for the quiet gap. Both must be
            // at least 1.
            options.baudRate = positiveNumber(option, value(), 4000000);
        } else if (option == "--quiet-gap") {
            options.quietGapMs = positiveNumber(option, value(), 10000);
        } else if (option == "--command-set") {
            options.commandSet = oneOf(option, value(), kCommandSets);
        } else if (option == "--query-form") {
            options.queryForm = oneOf(option, value(), kQueryForms);
            given.queryForm = true;
        } else if (option == "--version-query") {
            options.versionQuery = oneOf(option, value(), kVersionQueries);
            given.versionQuery = true;
        } else if (option == "--line-end") {
            options.okPlusCrLf = oneOf(option, value(), kLineEnds);
            given.lineEnd = true;
        } else if (option == "--uart-at-once") {
            options.uartAtOnce = true;
        } else if (option == "--guard-time") {
            // The one number that may be 0, which means no guard time.
            options.guardTimeMs = numberFrom(0, option, value(), 60000);
        } else if (option == "--quoted-pin") {
            options.quotedPin = true;
        } else if (option == "--keeps-rate") {
            options.keepsRate = true;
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
    using Set = VirtualModule::CommandSet;
    // When more than one option belongs to another set, the first failing check here decides which
    // error is shown.
    requireSet(options.quotedPin, "--quoted-pin", options.commandSet, Set::CrLf, "crlf");
    requireSet(given.queryForm, "--query-form", options.commandSet, Set::OkPlus, "okplus");
    requireSet(options.keepsRate, "--keeps-rate", options.commandSet, Set::Plain, "plain");
    requireSet(given.versionQuery, "--version-query", options.commandSet, Set::OkPlus, "okplus");
    requireSet(given.lineEnd, "--line-end", options.commandSet, Set::OkPlus, "okplus");
    requireSet(options.uartAtOnce, "--uart-at-once", options.commandSet, Set::CrLf, "crlf");
    return options;
}

// Copies the module's settings field by field. The link name, stream, help and version are handled
// by the caller.
VirtualModule::Options moduleOptions(const ProgramOptions& options) {
    VirtualModule::Options module;
    module.moduleBaudRate = options.baudRate;
    module.commandSet = options.commandSet;
    module.quotedPin = options.quotedPin;
    module.queryForm = options.queryForm;
    module.keepsRate = options.keepsRate;
    module.okPlusVersionQuery = options.versionQuery;
    module.okPlusCrLf = options.okPlusCrLf;
    module.uartAtOnce = options.uartAtOnce;
    module.guardTime = std::chrono::milliseconds(options.guardTimeMs);
    module.quietGap = std::chrono::milliseconds(options.quietGapMs);
    // One byte per piece, 100 ms apart. Without the option, the piece size and pause stay at the
    // Options defaults.
    if (options.answerInPieces) {
        module.replyPieceSize = 1;
        module.replyPause = std::chrono::milliseconds(100);
    }
    return module;
}

// Keep this text in step with parseProgramOptions and the command sets. Its option names, defaults
// and ranges repeat what the code enforces.
const char* usageText() {
    return "Usage: quenlo-vmodule [OPTION]...\n"
           "Plays a serial Bluetooth module that takes AT commands, on a pseudo-terminal\n"
           "registered as $XDG_RUNTIME_DIR/serial/NAME (/run/user/<uid>/serial/NAME when\n"
           "XDG_RUNTIME_DIR is not set), where the configurator's port picker finds it.\n"
           "  --name NAME         link name (default quenlo-vmodule)\n"
           "  --baud RATE         the module's rate at start (default 9600)\n"
           "  --quiet-gap MS      silence that ends a command (default 40)\n"
           "  --command-set SET   the command set the module takes (below): plain\n"
           "                      (default), crlf or okplus\n"
           "  --guard-time MS     lose a command whose first byte comes within MS after\n"
           "                      the end of the module's last reply (default 0: none)\n"
           "  --keeps-rate        plain: answer AT+BAUD<n> with OK<the rate it runs at>\n"
           "                      and keep that rate\n"
           "  --quoted-pin        crlf: the newer firmware, which answers ERROR:(1D) to\n"
           "                      AT+PSWD=<pin>, takes AT+PSWD=\"<pin>\" and reports\n"
           "                      +PIN:\"<pin>\"\n"
           "  --uart-at-once      crlf: after its OK to AT+UART=<rate>,... the command\n"
           "                      mode runs at the new rate at once\n"
           "  --query-form FORM   okplus: queries answer OK+Get:<value> (get, default)\n"
           "                      or OK+<KEY>:<value> (key)\n"
           "  --version-query Q   okplus: the version query it answers, AT+VERS? (vers,\n"
           "                      default), AT+VERR? (verr) or neither (none); a version\n"
           "                      query it does not answer gets no answer\n"
           "  --line-end END      okplus: crlf plays a clone that answers only a command\n"
           "                      ended by CR LF (AT alone gets no answer) and ends each\n"
           "                      answer with CR LF; none (default) the usual firmware\n"
           "  --stream            send a pattern to the host without pause\n"
           "  --answer-in-pieces  send each reply one byte at a time, 100 ms apart\n"
           "  -h, --help          show this text and exit\n"
           "  --version           show the version and exit\n"
           "\n"
           "Command sets (a quiet gap ends a command where no terminator is named):\n"
           "  plain   this program's own: AT -> OK, AT+NAME<name> -> OKsetname,\n"
           "          AT+PIN<pin> -> OKsetPIN, AT+BAUD<1..8> (1200 .. 115200) ->\n"
           "          OK<rate> and the new rate at once, AT+VERSION -> OK<version>;\n"
           "          no queries (AT+NAME? names the module \"?\"), no other answer\n"
           "  crlf    each command ended by CR LF, each answer lines ended by CR LF:\n"
           "          OK to AT, AT+NAME=<name>, AT+PSWD=<pin> and\n"
           "          AT+UART=<rate>,<stop>,<parity> (the data mode's rate: the command\n"
           "          mode keeps its own, or with --uart-at-once moves to it after the\n"
           "          OK); +NAME:, +PSWD:, +UART:, +VERSION:, +ADDR:,\n"
           "          +ROLE: and OK to AT+NAME?, AT+PSWD?, AT+UART?, AT+VERSION?,\n"
           "          AT+ADDR?, AT+ROLE?; ERROR:(<hex>) to any other line; bytes\n"
           "          without CR LF are held as the start of the next line\n"
           "  okplus  AT -> OK, AT+NAME<name> -> OK+Set:<name>, AT+PASS<6 digits> ->\n"
           "          OK+Set:<pin>, AT+BAUD<0..8> (0 9600, 1 19200, 2 38400, 3 57600,\n"
           "          4 115200, 5 4800, 6 2400, 7 1200, 8 230400) -> OK+Set:<n>, taken\n"
           "          at the next power-up (SIGUSR2); AT+NAME?, AT+PASS?, AT+BAUD?,\n"
           "          AT+ADDR? -> OK+Get:<value> (or OK+<KEY>:<value>); AT+VERS? (or\n"
           "          AT+VERR?) -> the version; no other answer\n"
           "\n"
           "The first line printed is \"registered LINK -> DEVICE ...\"; then one line for\n"
           "each open and close of the port by the host, each command received, each\n"
           "line taken (crlf) and each reply (bytes outside printable ASCII shown as\n"
           "\\xNN). SIGINT, SIGTERM, SIGHUP or SIGQUIT ends it, and so does the end of\n"
           "whoever reads what it prints; SIGUSR1 unplugs the module (the device goes\n"
           "away) and ends it; SIGUSR2 switches the module off and on (okplus: it\n"
           "then runs at the rate AT+BAUD stored) and prints the rate it runs at.\n";
}

// projectVersion comes from ProjectInfo.h.
std::string versionText() {
    return std::string("quenlo-vmodule ") + projectVersion + "\n";
}
