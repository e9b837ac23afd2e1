// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "AsyncTransfers.h"
#include "ConfigfsGadget.h"
#include "FarEnd.h"
#include "FunctionFsFiles.h"
#include "FunctionFsMount.h"
#include "UsbChip.h"

#include <array>
#include <functional>
#include <memory>
#include <string>

// The chip at work: it answers the host's control requests, carries bytes between
// the bulk endpoints and the far end, keeps what the far end sends while the host
// reads nothing (up to its receive buffer, dropping beyond it, as a FIFO overruns),
// reports each change of what it was set to, and takes commands (unplug, plug,
// state, quit). Everything waits in one poll with the command input, so it ends promptly
// whatever the host does.
class ChipRunner {
public:
    struct Setup {
        std::string gadget;
        std::string udc;
        std::string serial;
        std::string farEnd;
    };
    using Say = std::function<void(const std::string& line)>;

    ChipRunner(std::unique_ptr<UsbChip> chip, const Setup& setup, Say say);
    ~ChipRunner(); // unbinds and removes the gadget
    ChipRunner(const ChipRunner&) = delete;
    ChipRunner& operator=(const ChipRunner&) = delete;

    // Until "quit", the end of `commands` or `stopSignals` (a signalfd) readable;
    // binds first and unbinds at the end.
    void run(int commands, int stopSignals);

private:
    void readEvents();
    void answerSetup(const ControlRequest& request);
    void reportChanges(const ChipSettings& before);
    void sayState();
    void takeCommandInput(int commands);
    bool command(const std::string& line);
    void plug();
    void unplug();
    void readFarEnd();
    void writeFarEnd();
    void startTransfers();

    std::unique_ptr<UsbChip> m_chip;
    Say m_say;
    FarEnd m_farEnd;
    std::string m_udc;
    ConfigfsGadget m_gadget;
    FunctionFsMount m_functionFs;
    std::unique_ptr<FunctionFsFiles> m_files;
    std::unique_ptr<AsyncTransfers> m_transfers;

    bool m_enabled = false; // the host configured the device
    bool m_farEndGone = false;
    bool m_quit = false;
    bool m_retry = false; // a transfer the kernel refused, to start again soon
    std::string m_commandLine;

    std::string m_held;     // from the far end, waiting for the host
    std::string m_toFarEnd; // from the host, waiting for the far end
    std::array<char, 512> m_inBuffer{};
    std::size_t m_inSize = 0;
    bool m_inPending = false;
    std::array<char, 512> m_outBuffer{};
    bool m_outPending = false;
};
