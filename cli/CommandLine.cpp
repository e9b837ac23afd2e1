// SPDX-License-Identifier: GPL-3.0-or-later
#include "CommandLine.h"

#include "CrLfCommands.h"
#include "ModuleRates.h"
#include "OkPlusCommands.h"

#include <charconv>
#include <set>
#include <string_view>
#include <utility>

namespace {

using Command = Invocation::Command;

// Parses the whole of `text` as a decimal int from 1 to `largest`. std::from_chars takes no
// leading spaces or '+', and it reports overflow as an error. Trailing characters fail the end
// check, so "9600x" throws. "0" and "-5" parse but fail the range test.
int wholeNumber(std::string_view option, std::string_view text, int largest) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value <= 0 || value > largest)
        throw UsageError(std::string(option) + " wants a whole number from 1 to " +
                         std::to_string(largest) + ", not \"" + std::string(text) + "\"");
    return value;
}

// A rate of any of the sets; which set takes it is checked once the set is known.
int moduleRate(std::string_view text) {
    // The union of all three sets' rates. std::set sorts it and merges rates shared by several
    // sets, so rbegin gives the largest rate as the bound for wholeNumber.
    std::set<int> known(ModuleRates::kRates.begin(), ModuleRates::kRates.end());
    known.insert(CrLfCommands::kRates.begin(), CrLfCommands::kRates.end());
    known.insert(OkPlusCommands::kRates.begin(), OkPlusCommands::kRates.end());
    // The range test comes first, so text that is not a number gets the general message. A number
    // in range but in no table, e.g. 3000, gets the list of rates below.
    const int rate = wholeNumber("--module-rate", text, *known.rbegin());
    if (!known.contains(rate)) {
        std::string rates;
        // Builds the rates in ascending order, separated by ", ", for the message.
        for (const int each : known)
            rates += (rates.empty() ? "" : ", ") + std::to_string(each);
        throw UsageError("--module-rate wants one of " + rates + ", not \"" + std::string(text) +
                         "\"");
    }
    return rate;
}

// Only these exact lowercase words are taken; "CRLF" or "Cr" throws.
ModuleCommands::LineEnd lineEnd(std::string_view text) {
    using LineEnd = ModuleCommands::LineEnd;
    if (text == "none")
        return LineEnd::None;
    if (text == "cr")
        return LineEnd::Cr;
    if (text == "lf")
        return LineEnd::Lf;
    if (text == "crlf")
        return LineEnd::CrLf;
    throw UsageError("--line-end wants none, cr, lf or crlf, not \"" + std::string(text) + "\"");
}

// "auto" gives an empty optional, which leaves the set for the probe to find. Any other word must
// be a name that commandSetNamed knows.
std::optional<CommandSet> commandSet(std::string_view text) {
    if (text == "auto")
        return std::nullopt;
    if (const std::optional<CommandSet> set = commandSetNamed(text))
        return set;
    throw UsageError("--command-set wants auto, plain, crlf or okplus, not \"" + std::string(text) +
                     "\"");
}

// Matches the command word exactly. Options were already removed, so a word here is always a
// non-option operand.
Command commandNamed(std::string_view word) {
    if (word == "list")
        return Command::List;
    if (word == "probe")
        return Command::Probe;
    if (word == "set")
        return Command::Set;
    if (word == "info")
        return Command::Info;
    if (word == "find-rate")
        return Command::FindRate;
    if (word == "send")
        return Command::Send;
    throw UsageError("unknown command \"" + std::string(word) + "\"");
}

// Runs once the command is known. operands[0] is the command word, operands[1] the PORT,
// operands[2] send's TEXT.
void checkComplete(const Invocation& invocation, const std::vector<std::string>& operands,
                   bool choseCommandSet) {
    const bool takesPort = invocation.command != Command::List;
    const bool takesText = invocation.command == Command::Send;
    // list wants 1 operand, send 3, every other command 2. For example "probe" alone has size 1,
    // so it throws "probe wants a PORT", while "send COM3" reaches the TEXT message.
    const std::size_t wanted = takesText ? 3 : takesPort ? 2 : 1;
    if (operands.size() < 2 && takesPort)
        throw UsageError(operands[0] + " wants a PORT");
    if (operands.size() < wanted)
        throw UsageError(operands[0] + " wants a TEXT after the PORT");
    if (operands.size() > wanted)
        throw UsageError("unexpected argument \"" + operands[wanted] + "\"");
    const bool setsSomething = invocation.name || invocation.pin || invocation.moduleRate;
    if (invocation.command == Command::Set && !setsSomething)
        throw UsageError("set wants at least one of --name, --pin and --module-rate");
    if (invocation.command != Command::Set && setsSomething)
        throw UsageError("--name, --pin and --module-rate belong to set");
    const bool choosesRate =
        invocation.command == Command::List || invocation.command == Command::FindRate;
    // An explicit --baud is detected only by a value other than the default 9600.
    if (choosesRate && invocation.lineRate != 9600)
        throw UsageError(operands[0] + " takes no --baud");
    if (!takesText && invocation.lineEnd)
        throw UsageError("--line-end belongs to send");
    // choseCommandSet is needed because "--command-set auto" leaves commandSet empty, just as no
    // option at all does.
    if (invocation.command == Command::List && choseCommandSet)
        throw UsageError("list takes no --command-set");
    // Without --line-end, only the crlf set adds a line end. So an empty TEXT with --command-set
    // crlf still sends CR LF and is allowed.
    const bool endsWithNothing = invocation.lineEnd
                                     ? *invocation.lineEnd == ModuleCommands::LineEnd::None
                                     : invocation.commandSet != CommandSet::CrLf;
    if (takesText && operands[2].empty() && endsWithNothing)
        throw UsageError("send has nothing to send: the TEXT is empty and --line-end is none");
}

} // namespace

// Options and operands may come in any order. A repeated option keeps its last value. Operands are
// only interpreted after the loop.
Invocation parseCommandLine(const std::vector<std::string>& arguments) {
    Invocation invocation;
    std::vector<std::string> operands;
    bool choseCommandSet = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        std::string option = arguments[i];
        std::optional<std::string> attached;
        // "--name=Bob" becomes option "--name" with "Bob" attached. Only arguments starting with
        // "--" are split this way, so "-h=x" falls through to the unknown-option branch.
        if (const auto equals = option.find('=');
            option.starts_with("--") && equals != 0 && equals != std::string::npos) {
            attached = option.substr(equals + 1);
            option.resize(equals);
        }
        // Uses the attached value if there is one. Otherwise it consumes the next argument and
        // advances i, so that argument is not read again as an operand. A value option given last
        // throws.
        const auto value = [&]() -> std::string {
            // std::exchange clears `attached`, so the check after the branches fires only for an
            // option that did not use its value.
            if (attached)
                return *std::exchange(attached, std::nullopt);
            if (i + 1 >= arguments.size())
                throw UsageError(option + " wants a value");
            return arguments[++i];
        };
        if (option == "--baud") {
            // --baud accepts 1 to 4000000, and --timeout accepts 1 to 600000 milliseconds.
            invocation.lineRate = wholeNumber(option, value(), 4000000);
        } else if (option == "--name") {
            invocation.name = value();
        } else if (option == "--pin") {
            invocation.pin = value();
        } else if (option == "--module-rate") {
            invocation.moduleRate = moduleRate(value());
        } else if (option == "--timeout") {
            invocation.replyTimeout =
                std::chrono::milliseconds(wholeNumber(option, value(), 600000));
        } else if (option == "--line-end") {
            invocation.lineEnd = lineEnd(value());
        } else if (option == "--command-set") {
            invocation.commandSet = commandSet(value());
            choseCommandSet = true;
        } else if (option == "--json") {
            invocation.json = true;
        } else if (option == "--help" || option == "-h") {
            invocation.showHelp = true;
        } else if (option == "--version" || option == "-V") {
            invocation.showVersion = true;
        } else if (option == "--") {
            // Everything after "--" is an operand, even text starting with '-', as in "send COM3
            // -- -x".
            operands.insert(operands.end(), arguments.begin() + static_cast<long>(i) + 1,
                            arguments.end());
            break;
        } else if (option.starts_with("-") && option != "-") {
            throw UsageError("unknown option \"" + option + "\"");
        } else {
            operands.push_back(option);
        }
        // For example "--json=1" sets json, then throws here because nothing took the "1".
        if (attached)
            throw UsageError(option + " takes no value");
    }
    // Help and version skip every operand check. Errors raised inside the loop have already been
    // thrown by this point.
    if (invocation.showHelp || invocation.showVersion)
        return invocation;
    if (operands.empty())
        throw UsageError("no command given");
    invocation.command = commandNamed(operands[0]);
    checkComplete(invocation, operands, choseCommandSet);
    // checkComplete has already guaranteed that operands[1], and for send operands[2], exist.
    if (invocation.command != Command::List)
        invocation.port = operands[1];
    if (invocation.command == Command::Send)
        invocation.text = operands[2];
    return invocation;
}
