// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "CommandSet.h"
#include "ExitStatus.h"

#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

// What a command did with a module, printed as it happens (plain) or as one JSON
// document at the end. Errors always go to standard error as plain text too.
class Report {
public:
    struct Step {
        int lineRate = 0;
        std::u16string sent;
        std::optional<std::u16string> reply; // nothing: no reply within the time-out
    };

    Report(bool json, std::ostream& out, std::ostream& errors);

    // Without a line rate (find-rate) every step names its own.
    void setPort(const std::string& port, std::optional<int> lineRate);
    void step(const Step& step);
    // A rate find-rate could not set the port to, with the port's error.
    void skippedRate(int rate, const std::string& error);
    // find-rate's finding; nothing when no rate answered.
    void moduleRate(std::optional<int> rate);
    // The module's command set, once known: "command set: NAME", in JSON "commandSet".
    void commandSet(CommandSet set);
    // One value info read: "KEY: value" (line text quoted as a reply is; a number as
    // it stands), in JSON a member of "info".
    void value(const std::string& key, const std::u16string& text);
    void value(const std::string& key, int number);
    // What the user does next, or what the program did on its own: a line of its own,
    // in JSON one of "notes".
    void note(const std::string& text);
    // Says `message` on standard error; with JSON also in the document.
    void error(const std::string& message, int errorCode = 0);
    // Prints the JSON document (nothing more in plain mode) and hands the status back.
    ExitStatus finish(ExitStatus status);

private:
    bool m_json;
    std::ostream& m_out;
    std::ostream& m_errors;
    std::string m_port;
    std::optional<int> m_lineRate;
    std::vector<Step> m_steps;
    bool m_findsRate = false;
    std::optional<int> m_moduleRate;
    std::optional<CommandSet> m_commandSet;
    std::vector<std::pair<std::string, std::string>> m_values; // key, JSON value
    std::vector<std::string> m_notes;
    std::vector<std::pair<int, std::string>> m_skippedRates;
    std::optional<std::string> m_error;
    int m_errorCode = 0;
};
