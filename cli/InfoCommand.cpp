// SPDX-License-Identifier: GPL-3.0-or-later
#include "InfoCommand.h"

#include "CommandSetProbe.h"
#include "CrLfCommands.h"
#include "ModuleCommands.h"
#include "ModuleReplies.h"
#include "OkPlusCommands.h"

#include <functional>
#include <vector>

namespace {

using Read = std::function<std::optional<std::u16string>(const std::u16string&)>;

class Reading {
public:
    explicit Reading(ModuleDialogue& dialogue) : m_dialogue(dialogue) {}

    // Asks `query`; the value `read` finds in the reply goes out as `key`, or to
    // `number` when given (a rate the module reports as a code).
    void read(const std::string& key, const std::u16string& query, const Read& read,
              const std::function<std::optional<int>(const std::u16string&)>& number = {}) {
        if (m_status == ExitStatus::Interrupted)
            return;
        const ModuleDialogue::Heard heard = m_dialogue.ask(query);
        if (!heard.answered()) {
            m_status = heard.status;
            return;
        }
        std::optional<std::u16string> value = read(heard.text);
        const std::optional<int> asNumber = value && number ? number(*value) : std::nullopt;
        if (!value || (number && !asNumber)) {
            m_status = m_dialogue.unexpected(heard.text);
            return;
        }
        if (asNumber)
            m_dialogue.report().value(key, *asNumber);
        else
            m_dialogue.report().value(key, *value);
    }

    ExitStatus status() const { return m_status; }

private:
    ModuleDialogue& m_dialogue;
    ExitStatus m_status = ExitStatus::Success;
};

ExitStatus plainInfo(ModuleDialogue& dialogue) {
    Reading reading(dialogue);
    reading.read("version", ModuleCommands::version(), &ModuleReplies::plainVersion);
    if (reading.status() != ExitStatus::Interrupted)
        dialogue.report().note("this program's own command set reports its version only: a "
                               "module of it answers no query (AT+NAME? would rename it \"?\")");
    return reading.status();
}

ExitStatus crLfInfo(ModuleDialogue& dialogue) {
    using Query = CrLfCommands::Query;
    struct Item {
        const char* key;
        Query query;
        std::vector<std::u16string_view> keys;
    };
    const Item items[] = {
        {"name", Query::Name, {u"NAME"}},       {"pin", Query::Pin, {u"PSWD", u"PIN"}},
        {"uart", Query::Uart, {u"UART"}},       {"version", Query::Version, {u"VERSION"}},
        {"address", Query::Address, {u"ADDR"}}, {"role", Query::Role, {u"ROLE"}},
    };
    Reading reading(dialogue);
    for (const Item& item : items)
        reading.read(item.key, CrLfCommands::query(item.query), [&item](const std::u16string& r) {
            return ModuleReplies::crLfValue(r, item.keys);
        });
    return reading.status();
}

ExitStatus okPlusInfo(ModuleDialogue& dialogue) {
    using Query = OkPlusCommands::Query;
    const auto answer = [](Query query) -> Read {
        return [query](const std::u16string& reply) {
            return ModuleReplies::okPlusValue(reply, OkPlusCommands::key(query));
        };
    };
    Reading reading(dialogue);
    reading.read("name", OkPlusCommands::query(Query::Name), answer(Query::Name));
    reading.read("pin", OkPlusCommands::query(Query::Pin), answer(Query::Pin));
    reading.read("rate", OkPlusCommands::query(Query::BaudRate), answer(Query::BaudRate),
                 [](const std::u16string& code) { return OkPlusCommands::rateOfCode(code); });
    reading.read("address", OkPlusCommands::query(Query::Address), answer(Query::Address));
    // The version comes as it stands on most firmware, in the query's form on others.
    reading.read("version", OkPlusCommands::query(Query::Version),
                 [&answer](const std::u16string& reply) {
                     return answer(Query::Version)(reply).value_or(reply);
                 });
    return reading.status();
}

} // namespace

ExitStatus runInfo(ModuleDialogue& dialogue) {
    if (const ExitStatus status = openAndFindSet(dialogue); status != ExitStatus::Success)
        return status;
    switch (dialogue.commandSet()) {
    case CommandSet::Plain:
        return plainInfo(dialogue);
    case CommandSet::CrLf:
        return crLfInfo(dialogue);
    case CommandSet::OkPlus:
        return okPlusInfo(dialogue);
    }
    return ExitStatus::NoReply;
}
