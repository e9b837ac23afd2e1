// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "RemoteChannel.h"

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

// A virtual module that another system plays: the Linux side of Wine, seen from a
// Windows test as a COM port (module-remote), or the lab's host, seen from the guest
// as one of its serial devices (lab-host). The calls are those of the virtual module
// that the POSIX tests hold in-process. Failures of the remote throw
// std::runtime_error.
class RemoteModule {
public:
    struct Options {
        bool answerCommands = true; // false: receive and record only
        std::size_t replyPieceSize = 0;
        std::chrono::milliseconds replyPause{50};
        bool silentLine = false; // a bare line whose far end never reads
    };

    explicit RemoteModule(std::string comName, Options options);
    explicit RemoteModule(std::string comName) : RemoteModule(std::move(comName), Options{}) {}
    ~RemoteModule();
    RemoteModule(const RemoteModule&) = delete;
    RemoteModule& operator=(const RemoteModule&) = delete;

    const std::string& portName() const { return m_name; }

    std::string received();
    void clearReceived();
    bool waitForReceived(std::string_view expected, std::chrono::milliseconds timeout);
    bool waitForHostOpen(bool open, std::chrono::milliseconds timeout);
    int hostBaudRate();
    void send(std::string_view bytes);
    void startStream(std::string_view pattern);
    void stopStream();
    void hangUp();

protected:
    std::string request(const std::string& line); // the reply after "ok"; throws on "error"

private:
    std::string m_name;
    std::shared_ptr<RemoteChannel> m_channel;
};
