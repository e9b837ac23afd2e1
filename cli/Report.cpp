// SPDX-License-Identifier: GPL-3.0-or-later
#include "Report.h"

#include "ShownText.h"

// Collects what a command does with a module: steps, skipped rates, the found rate, the command
// set, values, notes and the first error. In plain mode each is printed as it arrives. In JSON
// mode each is only stored, and finish writes them all as one document. Errors reach the error
// stream in both modes. Each step is compared with the line rate setPort stored, so setPort comes
// before the steps, and finish comes last.
Report::Report(bool json, std::ostream& out, std::ostream& errors)
    : m_json(json), m_out(out), m_errors(errors) {}

void Report::setPort(const std::string& port, std::optional<int> lineRate) {
    m_port = port;
    m_lineRate = lineRate;
}

void Report::step(const Step& step) {
    m_steps.push_back(step);
    if (m_json)
        return;
    m_out << quotedLineText(step.sent) << " -> "
          << (step.reply ? quotedLineText(*step.reply) : "no reply");
    // An int never equals an empty optional, so without a line rate every step ends "(at 9600
    // baud)"; with a line rate of 9600, a step at 9600 prints no suffix.
    if (step.lineRate != m_lineRate)
        m_out << " (at " << step.lineRate << " baud)";
    m_out << std::endl;
}

void Report::skippedRate(int rate, const std::string& error) {
    // Written to the error stream in both modes; JSON mode also lists it under "skippedRates".
    m_skippedRates.emplace_back(rate, error);
    m_errors << "quenlo-btctl: skipped " << rate << " baud, the port can't run it: " << error
             << std::endl;
}

void Report::moduleRate(std::optional<int> rate) {
    // Marks that find-rate ran, so finish writes "moduleRate" as null when no rate answered, while
    // plain mode prints nothing then.
    m_findsRate = true;
    m_moduleRate = rate;
    if (!m_json && rate)
        m_out << *rate << std::endl;
}

void Report::commandSet(CommandSet set) {
    m_commandSet = set;
    if (!m_json)
        m_out << "command set: " << commandSetName(set) << std::endl;
}

void Report::value(const std::string& key, const std::u16string& text) {
    // Stored already as JSON text (a quoted string here, a bare number below), so finish writes
    // either overload's entry as it stands.
    m_values.emplace_back(key, jsonString(text));
    if (!m_json)
        m_out << key << ": " << quotedLineText(text) << std::endl;
}

void Report::value(const std::string& key, int number) {
    m_values.emplace_back(key, std::to_string(number));
    if (!m_json)
        m_out << key << ": " << number << std::endl;
}

void Report::note(const std::string& text) {
    m_notes.push_back(text);
    if (!m_json)
        m_out << text << std::endl;
}

void Report::error(const std::string& message, int errorCode) {
    m_errors << "quenlo-btctl: " << message << std::endl;
    // Only the first error's message and code reach the JSON document; later errors still go to
    // the error stream.
    if (!m_error) {
        m_error = message;
        m_errorCode = errorCode;
    }
}

ExitStatus Report::finish(ExitStatus status) {
    // Plain mode printed everything as it came, so only the status goes back.
    if (!m_json)
        return status;
    // Members come in a fixed order; "steps" and "exitStatus" are always written, the others only
    // when set or non-empty.
    m_out << "{\"port\":" << jsonString(std::string_view(m_port));
    if (m_lineRate)
        m_out << ",\"baud\":" << *m_lineRate;
    m_out << ",\"steps\":[";
    for (std::size_t i = 0; i < m_steps.size(); ++i) {
        const Step& step = m_steps[i];
        // Each step carries its own rate even when it equals the line rate; a missing reply
        // becomes null.
        m_out << (i ? "," : "") << "{\"baud\":" << step.lineRate
              << ",\"sent\":" << jsonString(step.sent)
              << ",\"reply\":" << (step.reply ? jsonString(*step.reply) : "null") << "}";
    }
    m_out << "]";
    if (!m_skippedRates.empty()) {
        m_out << ",\"skippedRates\":[";
        for (std::size_t i = 0; i < m_skippedRates.size(); ++i)
            m_out << (i ? "," : "") << "{\"baud\":" << m_skippedRates[i].first
                  << ",\"error\":" << jsonString(std::string_view(m_skippedRates[i].second)) << "}";
        m_out << "]";
    }
    if (m_findsRate)
        m_out << ",\"moduleRate\":" << (m_moduleRate ? std::to_string(*m_moduleRate) : "null");
    if (m_commandSet)
        m_out << ",\"commandSet\":" << jsonString(commandSetName(*m_commandSet));
    if (!m_values.empty()) {
        m_out << ",\"info\":{";
        for (std::size_t i = 0; i < m_values.size(); ++i)
            m_out << (i ? "," : "") << jsonString(std::string_view(m_values[i].first)) << ":"
                  << m_values[i].second;
        m_out << "}";
    }
    if (!m_notes.empty()) {
        m_out << ",\"notes\":[";
        for (std::size_t i = 0; i < m_notes.size(); ++i)
            m_out << (i ? "," : "") << jsonString(std::string_view(m_notes[i]));
        m_out << "]";
    }
    if (m_error)
        m_out << ",\"error\":" << jsonString(std::string_view(*m_error))
              << ",\"errorCode\":" << m_errorCode;
    // The numeric code exitCode gives for the status.
    m_out << ",\"exitStatus\":" << exitCode(status) << "}" << std::endl;
    return status;
}
