// SPDX-License-Identifier: GPL-3.0-or-later
// Plays virtual modules for programs running under Wine: each module is a
// pseudo-terminal mapped as a COM port ($WINEPREFIX/dosdevices/comN), driven over a
// line protocol (RemoteLines.h) on a loopback TCP port by the Windows tests
// (RemoteModule). The lines' names are the COM names (COMn).
//
// Usage: module-remote PORT   (0 chooses one; the first line printed is "listening N")
#include "RemoteLines.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

fs::path dosDevice(const std::string& comName) {
    const char* prefix = std::getenv("WINEPREFIX");
    if (!prefix)
        throw std::runtime_error("WINEPREFIX is not set");
    std::string lower;
    for (const char c : comName)
        lower.push_back(static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c));
    return fs::path(prefix) / "dosdevices" / lower;
}

// What a connection made goes when it ends, so a test that dies leaves nothing behind.
void serve(int client) {
    RemoteLines lines(
        [](const std::string& name, const std::string& device) {
            const fs::path mapping = dosDevice(name);
            fs::remove(mapping);
            fs::create_symlink(device, mapping);
        },
        [](const std::string& name) { fs::remove(dosDevice(name)); });
    serveRequests(client, [&lines](const std::string& request) { return lines.handle(request); });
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
