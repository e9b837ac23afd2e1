// SPDX-License-Identifier: GPL-3.0-or-later
// Plays virtual modules for programs running under Wine: each module is a
// pseudo-terminal mapped as a COM port ($WINEPREFIX/dosdevices/comN), driven over a
// line protocol on a loopback TCP port by the Windows tests (RemoteModule).
//
//   module COMn [record] [pieces SIZE PAUSE_MS]   a virtual module as COMn
//   silentpty COMn                                a line whose far end never reads
//   drop COMn | hangup COMn | clear COMn | stopstream COMn
//   send COMn HEX | stream COMn HEX | received COMn | hostrate COMn
//   waitreceived COMn HEX MS | waitopen COMn 0|1 MS
//
// Every request gets one line back: "ok [value]" or "error TEXT". What a connection
// made goes when it ends, so a test that dies leaves nothing behind.
//
// Usage: module-remote PORT   (0 chooses one; the first line printed is "listening N")
#include "HexText.h"
#include "PtyPair.h"
#include "VirtualModule.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <variant>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace std::chrono;

namespace {

struct Line {
    std::variant<std::unique_ptr<VirtualModule>, std::unique_ptr<PtyPair>> end;
    fs::path mapping;

    VirtualModule& module() {
        auto* module = std::get_if<std::unique_ptr<VirtualModule>>(&end);
        if (!module)
            throw std::invalid_argument("not a module");
        return **module;
    }
};

fs::path dosDevice(const std::string& comName) {
    const char* prefix = std::getenv("WINEPREFIX");
    if (!prefix)
        throw std::runtime_error("WINEPREFIX is not set");
    std::string lower;
    for (const char c : comName)
        lower.push_back(static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c));
    return fs::path(prefix) / "dosdevices" / lower;
}

class Session {
public:
    ~Session() {
        for (auto& [name, line] : m_lines)
            fs::remove(line.mapping);
    }

    std::string handle(const std::string& request) {
        std::istringstream in(request);
        std::string verb, name;
        in >> verb >> name;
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
        if (verb == "drop") {
            fs::remove(line.mapping);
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
        } else if (verb == "hangup") {
            line.module().hangUp();
        } else if (verb == "waitreceived" && in >> hex >> ms) {
            return line.module().waitForReceived(fromHex(hex), milliseconds(ms))
                       ? "ok"
                       : "error timed out";
        } else if (int open = 0; verb == "waitopen" && in >> open >> ms) {
            return line.module().waitForHostOpen(open != 0, milliseconds(ms)) ? "ok"
                                                                              : "error timed out";
        } else {
            throw std::invalid_argument("bad request");
        }
        return "ok";
    }

private:
    void make(const std::string& verb, const std::string& name, std::istringstream& in) {
        if (name.empty() || m_lines.count(name))
            throw std::invalid_argument("no name, or taken: " + name);
        Line line;
        line.mapping = dosDevice(name);
        std::string device;
        if (verb == "silentpty") {
            auto pty = std::make_unique<PtyPair>();
            device = pty->slavePath();
            line.end = std::move(pty);
        } else {
            VirtualModule::Options options;
            std::string word;
            while (in >> word) {
                if (word == "record") {
                    options.answerCommands = false;
                } else if (word == "pieces") {
                    long long pause = 0;
                    in >> options.replyPieceSize >> pause;
                    options.replyPause = milliseconds(pause);
                }
            }
            auto module = std::make_unique<VirtualModule>(std::move(options));
            device = module->devicePath();
            line.end = std::move(module);
        }
        fs::remove(line.mapping);
        fs::create_symlink(device, line.mapping);
        m_lines.emplace(name, std::move(line));
    }

    std::map<std::string, Line> m_lines;
};

void serve(int client) {
    Session session;
    std::string pending;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(client, buffer, sizeof buffer);
        if (n <= 0)
            return;
        pending.append(buffer, static_cast<std::size_t>(n));
        for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
            const std::string request = pending.substr(0, end);
            pending.erase(0, end + 1);
            std::string reply;
            try {
                reply = session.handle(request);
            } catch (const std::exception& error) {
                reply = std::string("error ") + error.what();
            }
            reply += '\n';
            if (::write(client, reply.data(), reply.size()) != static_cast<ssize_t>(reply.size()))
                return;
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(argc > 1 ? std::atoi(argv[1]) : 0));
    socklen_t size = sizeof address;
    if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        ::listen(listener, 4) != 0 ||
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        std::perror("module-remote");
        return 1;
    }
    std::printf("listening %d\n", ntohs(address.sin_port));
    std::fflush(stdout);
    for (;;) {
        const int client = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            continue;
        serve(client);
        ::close(client);
    }
}
