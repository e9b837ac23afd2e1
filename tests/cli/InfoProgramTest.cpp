// SPDX-License-Identifier: GPL-3.0-or-later
// quenlo-btctl info: everything the module's command set can report.
#include "ProgramRun.h"
#include "ProgramSteps.h"

#include <gtest/gtest.h>

using CommandSet = VirtualModule::CommandSet;

namespace {

// Builds a module of the given set that holds a known name, PIN, version, address and stored rate
// of 38400, so each case's expected lines can quote them.
VirtualModule::Options heldBy(CommandSet set, const std::string& pin) {
    VirtualModule::Options options = moduleOf(set);
    options.name = "Bench01";
    options.pin = pin;
    options.version = "v2.0";
    options.address = "98D331FD5A0C";
    options.storedBaudRate = 38400;
    return options;
}

// The lines after the steps, which quote what the module sent.
std::string valueLines(const std::string& out) {
    // Keeps every line that does not start with a double quote. Step lines start by quoting what
    // was sent, for example "\"AT\" -> \"OK\"", so only lines such as "command set: crlf" and the
    // value lines remain.
    std::string lines;
    for (std::size_t at = 0; at < out.size();) {
        const std::size_t end = out.find('\n', at);
        // The length end - at + 1 keeps each line's own newline, so the kept lines join back with
        // their line breaks.
        const std::string line = out.substr(at, end - at + 1);
        if (!line.starts_with("\""))
            lines += line;
        at = end + 1;
    }
    return lines;
}

// Each set reports different fields: the CR LF set shows the address in lower-case colon groups
// and a role, the OK+ set shows the rate as a number, and the plain set shows only its version and
// an explanation.
TEST(InfoProgram, ReadsWhatEachSetCanReport) {
    const struct {
        std::string label;
        VirtualModule::Options module;
        std::string lines;
        std::string json;
    } cases[] = {
        {"crlf", heldBy(CommandSet::CrLf, "4321"),
         "command set: crlf\nname: \"Bench01\"\npin: \"4321\"\nuart: \"38400,0,0\"\n"
         "version: \"v2.0\"\naddress: \"98d3:31:fd5a0c\"\nrole: \"0\"\n",
         "\"info\":{\"name\":\"Bench01\",\"pin\":\"4321\",\"uart\":\"38400,0,0\",\"version\":"
         "\"v2.0\",\"address\":\"98d3:31:fd5a0c\",\"role\":\"0\"}"},
        // The rate as a rate, not its code.
        {"okplus", heldBy(CommandSet::OkPlus, "432100"),
         "command set: okplus\nname: \"Bench01\"\npin: \"432100\"\nrate: 38400\n"
         "address: \"98D331FD5A0C\"\nversion: \"v2.0\"\n",
         "\"info\":{\"name\":\"Bench01\",\"pin\":\"432100\",\"rate\":38400,\"address\":"
         "\"98D331FD5A0C\",\"version\":\"v2.0\"}"},
        {"plain", heldBy(CommandSet::Plain, "4321"),
         "command set: plain\nversion: \"v2.0\"\nthis program's own command set reports its "
         "version only: a module of it answers no query (AT+NAME? would rename it \"?\")\n",
         "\"info\":{\"version\":\"v2.0\"}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        VirtualModule::Options options = c.module;
        // The plain module is given no stored rate (0); its expected output has no rate line.
        if (c.label == "plain")
            options.storedBaudRate = 0;
        VirtualModule module(options);
        ProgramRun plain({"info", module.devicePath()});
        EXPECT_EQ(plain.exitStatus(), 0) << plain.out() << plain.errors();
        EXPECT_EQ(plain.errors(), "");
        // Only the value lines are compared, so the exact text of the steps stays out of this
        // check.
        EXPECT_EQ(valueLines(plain.out()), c.lines) << plain.out();

        ProgramRun json({"info", module.devicePath(), "--json"});
        EXPECT_EQ(json.exitStatus(), 0);
        // The JSON check is a substring match on the whole info object, so field order and names
        // must match exactly.
        EXPECT_NE(json.out().find(c.json), std::string::npos) << json.out();
        // Queries only: the module holds what it held.
        EXPECT_EQ(module.name(), "Bench01");
    }
}

// quotedPin makes the CR LF module quote its PIN, and Key makes the OK+ module answer in key form;
// the printed line must be the same as for the ordinary firmware.
TEST(InfoProgram, TheQuotedPinFirmwareAndTheKeyFormAreReadToo) {
    VirtualModule::Options quoted = heldBy(CommandSet::CrLf, "4321");
    quoted.quotedPin = true;
    VirtualModule::Options keyForm = heldBy(CommandSet::OkPlus, "432100");
    keyForm.queryForm = VirtualModule::QueryForm::Key;
    for (const auto& [options, line] :
         {std::pair{quoted, "pin: \"4321\"\n"}, std::pair{keyForm, "rate: 38400\n"}}) {
        SCOPED_TRACE(line);
        VirtualModule module(options);
        ProgramRun run({"info", module.devicePath()});
        EXPECT_EQ(run.exitStatus(), 0) << run.out() << run.errors();
        EXPECT_NE(valueLines(run.out()).find(line), std::string::npos) << run.out();
    }
}

} // namespace
