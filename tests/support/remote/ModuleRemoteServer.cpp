// SPDX-License-Identifier: GPL-3.0-or-later
// Plays virtual modules for programs running under Wine: each module is a
// pseudo-terminal mapped as a COM port ($WINEPREFIX/dosdevices/comN), driven over a
// line protocol (RemoteLines.h) on a loopback TCP port by the Windows tests
// (RemoteModule). The lines' names are the COM names (COMn). One request of its own:
//
//   refuse NAME MS   for MS milliseconds the port refuses every open with
//                    ERROR_ACCESS_DENIED (Wine's answer for a port that leads to a
//                    folder), as a driver still closing it does; then leads to its
//                    line again
//
// Usage: module-remote PORT   (0 chooses one; the first line printed is "listening N")
#include "RemoteLines.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

fs::path winePrefix() {
    const char* prefix = std::getenv("WINEPREFIX");
    if (!prefix)
        throw std::runtime_error("WINEPREFIX is not set");
    return prefix;
}

fs::path dosDevice(const std::string& comName) {
    std::string lower;
    for (const char c : comName)
        lower.push_back(static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c));
    return winePrefix() / "dosdevices" / lower;
}

// The COM ports' mappings, changed by the request thread and by the refusals' ends.
class Mappings {
public:
    ~Mappings() {
        for (std::thread& refusal : m_refusals)
            refusal.join();
    }

    void attach(const std::string& name, const fs::path& target) {
        const std::lock_guard lock(m_mutex);
        const fs::path mapping = dosDevice(name);
        fs::remove(mapping);
        fs::create_symlink(target, mapping);
    }
    void detach(const std::string& name) {
        const std::lock_guard lock(m_mutex);
        fs::remove(dosDevice(name));
    }

    // The port leads to a folder for `duration`, then back to where it led, unless it
    // was mapped anew meanwhile.
    void refuse(const std::string& name, std::chrono::milliseconds duration) {
        const fs::path folder = winePrefix() / "refused-port";
        fs::create_directories(folder);
        const fs::path line = fs::read_symlink(dosDevice(name));
        attach(name, folder);
        m_refusals.emplace_back([this, name, folder, line, duration] {
            std::this_thread::sleep_for(duration);
            const std::lock_guard lock(m_mutex);
            std::error_code error;
            if (fs::read_symlink(dosDevice(name), error) == folder) {
                fs::remove(dosDevice(name), error);
                fs::create_symlink(line, dosDevice(name), error);
            }
        });
    }

private:
    std::mutex m_mutex;
    std::vector<std::thread> m_refusals;
};

std::string handle(RemoteLines& lines, Mappings& mappings, const std::string& request) {
    std::istringstream in(request);
    std::string verb, name;
    long long ms = 0;
    if (in >> verb >> name && verb == "refuse") {
        if (!(in >> ms))
            return "error bad request";
        try {
            mappings.refuse(name, std::chrono::milliseconds(ms));
        } catch (const std::exception& error) {
            return std::string("error ") + error.what();
        }
        return "ok";
    }
    return lines.handle(request);
}

// What a connection made goes when it ends, so a test that dies leaves nothing behind.
void serve(int client) {
    Mappings mappings;
    RemoteLines lines([&mappings](const std::string& name,
                                  const std::string& device) { mappings.attach(name, device); },
                      [&mappings](const std::string& name) { mappings.detach(name); });
    serveRequests(client,
                  [&](const std::string& request) { return handle(lines, mappings, request); });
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
