// SPDX-License-Identifier: GPL-3.0-or-later
#include "RemoteModule.h"

#include "HexText.h"

#include <stdexcept>

namespace {

// `silentLine` outranks every other option. With `answerCommands` false, `replyPieceSize` 16 and
// the default 50 ms pause, the request is "module COM7 record pieces 16 50". The pause is sent
// only with a non-zero piece size.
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
    : m_name(std::move(comName)), m_channel(connectToRemote()) {
    // A refused request throws here, so a constructed RemoteModule always has its line on the far
    // side.
    request(makeRequest(m_name, options));
}

RemoteModule::~RemoteModule() = default;

// "ok" gives an empty string and "ok 9600" gives "9600". Anything else, including "error ..." or
// an empty reply, throws with both the request and the reply.
std::string RemoteModule::request(const std::string& line) {
    const std::string reply = m_channel->exchange(line);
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

// Both a far-side time-out and a channel failure throw `std::runtime_error` and are reported as
// false.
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
    // An empty or non-numeric reply makes `std::stoi` throw `std::invalid_argument`.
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
