// SPDX-License-Identifier: GPL-3.0-or-later
// The Windows tests reach module-remote over loopback TCP; each module has its own
// connection, and what it made on the far side goes with it.
#include "RemoteChannel.h"

#include <cstdlib>
#include <stdexcept>

#include <winsock2.h>
#include <ws2tcpip.h>

namespace {

// Each module owns its connection, and `exchange` holds no lock, so one channel serves one caller
// at a time.
class SocketChannel final : public RemoteChannel {
public:
    explicit SocketChannel(SOCKET s) : m_socket(s) {}
    ~SocketChannel() override { closesocket(m_socket); }
    SocketChannel(const SocketChannel&) = delete;
    SocketChannel& operator=(const SocketChannel&) = delete;

    std::string exchange(const std::string& request) override {
        const std::string out = request + "\n";
        // A single `send` must carry the whole line; a partial send counts as failure.
        if (::send(m_socket, out.data(), static_cast<int>(out.size()), 0) !=
            static_cast<int>(out.size()))
            throw std::runtime_error("module-remote: send failed");
        std::string reply;
        char c = 0;
        // Reads one byte at a time up to the newline. If the connection closes or `recv` fails,
        // whatever was read so far is returned, possibly empty, and `RemoteModule::request` then
        // throws because it is not "ok".
        while (recv(m_socket, &c, 1, 0) == 1 && c != '\n')
            reply.push_back(c);
        return reply;
    }

private:
    SOCKET m_socket;
};

} // namespace

std::shared_ptr<RemoteChannel> connectToRemote() {
    const char* where = std::getenv("QUENLO_MODULE_REMOTE"); // "127.0.0.1:PORT"
    if (!where)
        throw std::runtime_error("QUENLO_MODULE_REMOTE is not set");
    const std::string text = where;
    // The last colon separates the host from the port.
    const std::size_t colon = text.rfind(':');
    if (colon == std::string::npos)
        throw std::runtime_error("QUENLO_MODULE_REMOTE wants HOST:PORT");
    WSADATA data;
    if (WSAStartup(MAKEWORD(2, 2), &data) != 0)
        throw std::runtime_error("WSAStartup failed");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // Whatever follows the colon goes through `atoi`, so a non-numeric port becomes 0.
    address.sin_port = htons(static_cast<u_short>(std::atoi(text.c_str() + colon + 1)));
    if (inet_pton(AF_INET, text.substr(0, colon).c_str(), &address.sin_addr) != 1)
        throw std::runtime_error("QUENLO_MODULE_REMOTE: bad address");
    const SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    // If `socket` fails, short-circuit evaluation skips `connect` and the same error is thrown.
    if (s == INVALID_SOCKET ||
        connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        throw std::runtime_error("can't reach module-remote at " + text);
    // The socket is handed to the channel, whose destructor closes it.
    return std::make_shared<SocketChannel>(s);
}
