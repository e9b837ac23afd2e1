// SPDX-License-Identifier: GPL-3.0-or-later
#include "RemoteModule.h"

#include "HexText.h"

#include <cstdlib>
#include <stdexcept>

#include <winsock2.h>
#include <ws2tcpip.h>

namespace {

SOCKET connectToRemote() {
    const char* where = std::getenv("QUENLO_MODULE_REMOTE"); // "127.0.0.1:PORT"
    if (!where)
        throw std::runtime_error("QUENLO_MODULE_REMOTE is not set");
    const std::string text = where;
    const std::size_t colon = text.rfind(':');
    if (colon == std::string::npos)
        throw std::runtime_error("QUENLO_MODULE_REMOTE wants HOST:PORT");
    WSADATA data;
    if (WSAStartup(MAKEWORD(2, 2), &data) != 0)
        throw std::runtime_error("WSAStartup failed");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<u_short>(std::atoi(text.c_str() + colon + 1)));
    if (inet_pton(AF_INET, text.substr(0, colon).c_str(), &address.sin_addr) != 1)
        throw std::runtime_error("QUENLO_MODULE_REMOTE: bad address");
    const SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (s == INVALID_SOCKET ||
        connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        throw std::runtime_error("can't reach module-remote at " + text);
    return s;
}

std::string makeRequest(const std::string& name, const RemoteModule::Options& options) {
    if (options.silentLine)
        return "silentpty " + name;
    std::string line = "module " + name;
    if (!options.answerCommands)
        line += " record";
    if (options.replyPieceSize > 0)
        line += " pieces " + std::to_string(options.replyPieceSize) + " " +
                std::to_string(options.replyPause.count());
    return line;
}

} // namespace

RemoteModule::RemoteModule(std::string comName, Options options)
    : m_name(std::move(comName)), m_socket(connectToRemote()) {
    request(makeRequest(m_name, options));
}

RemoteModule::~RemoteModule() {
    // Closing the connection drops the module on the far side too.
    closesocket(static_cast<SOCKET>(m_socket));
}

std::string RemoteModule::request(const std::string& line) {
    const SOCKET s = static_cast<SOCKET>(m_socket);
    const std::string out = line + "\n";
    if (::send(s, out.data(), static_cast<int>(out.size()), 0) != static_cast<int>(out.size()))
        throw std::runtime_error("module-remote: send failed");
    std::string reply;
    char c = 0;
    while (recv(s, &c, 1, 0) == 1 && c != '\n')
        reply.push_back(c);
    if (reply == "ok")
        return {};
    if (reply.starts_with("ok "))
        return reply.substr(3);
    throw std::runtime_error("module-remote: " + line + ": " + reply);
}

std::string RemoteModule::received() {
    return fromHex(request("received " + m_name));
}

void RemoteModule::clearReceived() {
    request("clear " + m_name);
}

bool RemoteModule::waitForReceived(std::string_view expected, std::chrono::milliseconds timeout) {
    try {
        request("waitreceived " + m_name + " " + toHex(expected) + " " +
                std::to_string(timeout.count()));
        return true;
    } catch (const std::runtime_error&) {
        return false;
    }
}

bool RemoteModule::waitForHostOpen(bool open, std::chrono::milliseconds timeout) {
    try {
        request("waitopen " + m_name + (open ? " 1 " : " 0 ") + std::to_string(timeout.count()));
        return true;
    } catch (const std::runtime_error&) {
        return false;
    }
}

int RemoteModule::hostBaudRate() {
    return std::stoi(request("hostrate " + m_name));
}

void RemoteModule::send(std::string_view bytes) {
    request("send " + m_name + " " + toHex(bytes));
}

void RemoteModule::startStream(std::string_view pattern) {
    request("stream " + m_name + " " + toHex(pattern));
}

void RemoteModule::stopStream() {
    request("stopstream " + m_name);
}

void RemoteModule::hangUp() {
    request("hangup " + m_name);
}
