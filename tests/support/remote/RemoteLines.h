// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "PtyPair.h"
#include "VirtualModule.h"

#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <variant>

// The Linux side of a remote module: the lines it plays, by name, each a virtual
// module or a bare pseudo-terminal whose far end never reads, and the line protocol
// that drives them (RemoteModule is its client):
//
//   module NAME [record] [pieces SIZE PAUSE_MS] [atlinerate] [OPTION...]
//                                                 a virtual module as NAME; the other
//                                                 words are quenlo-vmodule's own options
//                                                 for the module it plays
//                                                 (--command-set, each set's variants,
//                                                 --guard-time, --baud, --quiet-gap)
//   silentpty NAME                                a line whose far end never reads
//   drop NAME | hangup NAME | clear NAME | stopstream NAME
//   send NAME HEX | stream NAME HEX | received NAME | hostrate NAME
//   waitreceived NAME HEX MS | waitopen NAME 0|1 MS
//   storedrate NAME | powercycle NAME             the rate it holds for its next
//                                                 power-up; switched off and on, the
//                                                 rate it then runs at
//
// Every request gets one line back: "ok [value]" or "error TEXT". Where a line is
// seen by the program under test is the caller's: `attach` makes the device at
// `devicePath` reachable as NAME (a new line of a name in use replaces the old one
// after that), `detach` undoes it when a line is dropped or the set goes.
class RemoteLines {
public:
    using Attach = std::function<void(const std::string& name, const std::string& devicePath)>;
    using Detach = std::function<void(const std::string& name)>;

    RemoteLines(Attach attach, Detach detach);
    ~RemoteLines();
    RemoteLines(const RemoteLines&) = delete;
    RemoteLines& operator=(const RemoteLines&) = delete;

    // One request, its reply line without the newline; a failure is "error TEXT".
    std::string handle(const std::string& request);

private:
    struct Line {
        std::variant<std::unique_ptr<VirtualModule>, std::unique_ptr<PtyPair>> end;
        VirtualModule& module();
    };

    std::string handleOrThrow(const std::string& request);
    void make(const std::string& verb, const std::string& name, std::istringstream& in);

    Attach m_attach;
    Detach m_detach;
    std::map<std::string, Line> m_lines;
};

// Reads requests from `fd`, one a line, and writes each reply as a line, until end
// of file or a failed write.
void serveRequests(int fd, const std::function<std::string(const std::string&)>& handle);
