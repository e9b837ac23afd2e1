// SPDX-License-Identifier: GPL-3.0-or-later
#include "RemoteLines.h"

#include "HexText.h"
#include "ProgramOptions.h"

#include <chrono>
#include <stdexcept>
#include <vector>

#include <unistd.h>

using namespace std::chrono;

namespace {

// The words after a module's name: the remote's own, and quenlo-vmodule's options
// for the rest, read by its own parser.
VirtualModule::Options remoteModuleOptions(std::istringstream& in) {
    // Extracts this remote's own words from anywhere in the request and passes the rest to the
    // program's parser with "module" as argv[0]. For example, "record pieces 8 20 --baud 9600"
    // gives `record` true, `pieceSize` 8, `pause` 20, and argv {"module", "--baud", "9600"}.
    bool record = false;
    bool atLineRate = false;
    std::size_t pieceSize = 0;
    long long pause = 0;
    std::vector<std::string> programArguments{"module"};
    for (std::string word; in >> word;) {
        if (word == "record") {
            record = true;
        } else if (word == "atlinerate") {
            atLineRate = true;
        } else if (word == "pieces") {
            if (!(in >> pieceSize >> pause))
                throw std::invalid_argument("pieces wants a size and a pause");
        } else {
            programArguments.push_back(word);
        }
    }
    // These pointers point into `programArguments`, which must outlive the parse.
    std::vector<const char*> argv;
    argv.reserve(programArguments.size());
    for (const std::string& argument : programArguments)
        argv.push_back(argument.c_str());
    const ProgramOptions program = parseProgramOptions(static_cast<int>(argv.size()), argv.data());
    // The line's name is the caller's, and the stream has a request of its own.
    if (program.linkName != ProgramOptions{}.linkName || program.stream || program.showHelp ||
        program.showVersion)
        throw std::invalid_argument("--name, --stream, --help and --version are not for a "
                                    "remote module");
    VirtualModule::Options options = moduleOptions(program);
    // "record" overrides whatever `answerCommands` the options set.
    if (record)
        options.answerCommands = false;
    options.streamAtLineRate = atLineRate;
    // "pieces 0 N" leaves the module's own piece size and pause unchanged.
    if (pieceSize > 0) {
        options.replyPieceSize = pieceSize;
        options.replyPause = milliseconds(pause);
    }
    return options;
}

} // namespace

// Throws for a silentpty line, so every request except "drop" on such a line answers "error not a
// module".
VirtualModule& RemoteLines::Line::module() {
    auto* module = std::get_if<std::unique_ptr<VirtualModule>>(&end);
    if (!module)
        throw std::invalid_argument("not a module");
    return **module;
}

RemoteLines::RemoteLines(Attach attach, Detach detach)
    : m_attach(std::move(attach)), m_detach(std::move(detach)) {}

// Each name still held is detached. The lines themselves close afterwards, when `m_lines` is
// destroyed.
RemoteLines::~RemoteLines() {
    for (const auto& entry : m_lines)
        m_detach(entry.first);
}

// Every exception, such as a bad hex digit from `fromHex` or a failed module call, becomes the
// reply "error TEXT".
std::string RemoteLines::handle(const std::string& request) {
    try {
        return handleOrThrow(request);
    } catch (const std::exception& error) {
        return std::string("error ") + error.what();
    }
}

std::string RemoteLines::handleOrThrow(const std::string& request) {
    std::istringstream in(request);
    std::string verb, name;
    in >> verb >> name;
    // An empty request leaves `verb` and `name` empty, which falls through to the lookup and fails
    // as "no line ".
    if (verb == "module" || verb == "silentpty") {
        make(verb, name, in);
        return "ok";
    }
    auto found = m_lines.find(name);
    if (found == m_lines.end())
        throw std::invalid_argument("no line " + name);
    Line& line = found->second;
    std::string hex;
    long long ms = 0;
    // Each branch matches only if its arguments parse. "send COM7" without HEX, for example, ends
    // at "bad request".
    if (verb == "drop") {
        // The name is unmapped before the line is erased, so it stops leading to the device before
        // the device closes.
        m_detach(name);
        m_lines.erase(found);
    } else if (verb == "send" && in >> hex) {
        line.module().send(fromHex(hex));
    } else if (verb == "stream" && in >> hex) {
        line.module().startStream(fromHex(hex));
    } else if (verb == "stopstream") {
        line.module().stopStream();
    } else if (verb == "received") {
        return "ok " + toHex(line.module().received());
    } else if (verb == "clear") {
        line.module().clearReceived();
    } else if (verb == "hostrate") {
        return "ok " + std::to_string(line.module().hostBaudRate());
    } else if (verb == "storedrate") {
        return "ok " + std::to_string(line.module().storedBaudRate());
    } else if (verb == "powercycle") {
        return "ok " + std::to_string(line.module().powerCycle());
    } else if (verb == "hangup") {
        line.module().hangUp();
    } else if (verb == "waitreceived" && in >> hex >> ms) {
        return line.module().waitForReceived(fromHex(hex), milliseconds(ms)) ? "ok"
                                                                             : "error timed out";
    } else if (int open = 0; verb == "waitopen" && in >> open >> ms) {
        return line.module().waitForHostOpen(open != 0, milliseconds(ms)) ? "ok"
                                                                          : "error timed out";
    } else {
        throw std::invalid_argument("bad request");
    }
    return "ok";
}

void RemoteLines::make(const std::string& verb, const std::string& name, std::istringstream& in) {
    if (name.empty())
        throw std::invalid_argument("no name");
    Line line;
    std::string device;
    if (verb == "silentpty") {
        // If the pseudo-terminal cannot be made, this throws before anything is attached.
        auto pty = std::make_unique<PtyPair>();
        device = pty->slavePath();
        line.end = std::move(pty);
    } else {
        VirtualModule::Options options = remoteModuleOptions(in);
        auto module = std::make_unique<VirtualModule>(std::move(options));
        device = module->devicePath();
        line.end = std::move(module);
    }
    // The new line is reachable before the old one of the name goes, so the name
    // never leads nowhere.
    m_attach(name, device);
    // An existing line of this name is replaced here, and its device closes only after the name
    // leads to the new one.
    m_lines.insert_or_assign(name, std::move(line));
}

void serveRequests(int fd, const std::function<std::string(const std::string&)>& handle) {
    std::string pending;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0)
            return;
        pending.append(buffer, static_cast<std::size_t>(n));
        // A partial line stays in `pending` across reads, and several requests in one read are
        // answered in order. An unterminated tail at end of file is dropped.
        for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
            const std::string request = pending.substr(0, end);
            pending.erase(0, end + 1);
            const std::string reply = handle(request) + '\n';
            // A short write ends serving, just as a failed one does.
            if (::write(fd, reply.data(), reply.size()) != static_cast<ssize_t>(reply.size()))
                return;
        }
    }
}
