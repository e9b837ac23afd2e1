// SPDX-License-Identifier: GPL-3.0-or-later
#include "ListCommand.h"

#include "PortDetails.h"
#include "ShownText.h"

#include <vector>

// In JSON each port is one object whose "port" member comes first and whose other members are its
// detail labels as keys, in the order given, all on one line; both forms always return Success.
ExitStatus runList(std::ostream& out, bool json) {
    const std::vector<PortDescription> ports = describeSerialPorts();
    if (json) {
        out << "[";
        for (std::size_t i = 0; i < ports.size(); ++i) {
            // The comma goes before every object but the first, so the array never ends in a
            // comma.
            out << (i ? "," : "") << "{\"port\":" << jsonString(std::string_view(ports[i].port));
            for (const PortDetail& detail : ports[i].details)
                out << "," << jsonString(std::string_view(detail.label)) << ":"
                    << jsonString(std::string_view(detail.value));
            out << "}";
        }
        out << "]" << std::endl;
        return ExitStatus::Success;
    }
    for (const PortDescription& port : ports) {
        out << port.port;
        for (std::size_t i = 0; i < port.details.size(); ++i)
            out << (i ? ", " : "\t") << port.details[i].label << " " << port.details[i].value;
        out << "\n";
    }
    // The text form ends with a plain newline, so it is flushed here; the JSON form flushes
    // through std::endl.
    out.flush();
    return ExitStatus::Success;
}
