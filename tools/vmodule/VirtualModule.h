#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// A serial Bluetooth module played on the master side of a pseudo-terminal.
// The configurator opens the slave side exactly as it opens a USB adapter.
//
// Like a typical AT module it takes a command as ended after a short quiet gap
// (no terminator is sent), answers "OK" to "AT", "OKsetname" to "AT+NAME...",
// "OKsetPIN" to "AT+PIN..." and "OK<rate>" to "AT+BAUDn", and after a baud command
// runs at the new rate: while the host's line rate (read from the pseudo-terminal)
// differs from its own, what it sends is unintelligible.
class VirtualModule {
public:
    struct Options {
        // Non-empty: registers <runtime dir>/serial/<linkName> -> device, removed on exit.
        std::string linkName;
        std::chrono::milliseconds quietGap{40};
        int moduleBaudRate = 9600;
        bool answerCommands = true; // false: receive and record only
    };

    VirtualModule(); // default options
    explicit VirtualModule(Options options);
    ~VirtualModule(); // stops, closes the master, removes the link
    VirtualModule(const VirtualModule&) = delete;
    VirtualModule& operator=(const VirtualModule&) = delete;

    const std::string& devicePath() const; // /dev/pts/N
    const std::string& linkPath() const;   // empty when not registered

    std::string received() const;              // every byte the host wrote, in order
    std::vector<std::string> commands() const; // received bytes split at quiet gaps
    void clearReceived();
    // Waits until received() holds at least `expected` (as a substring).
    bool waitForReceived(std::string_view expected, std::chrono::milliseconds timeout) const;
    bool waitForCommandCount(std::size_t count, std::chrono::milliseconds timeout) const;

    void send(std::string_view bytes); // raw bytes to the host, now
    void sendInPieces(std::string_view bytes, std::size_t pieceSize,
                      std::chrono::milliseconds pause);
    // Sends bytes continuously (pattern repeated) until stopStream or totalBytes (0 = endless).
    void startStream(std::string pattern, std::size_t totalBytes = 0);
    void stopStream();
    std::size_t streamedBytes() const;

    void hangUp(); // a simulated unplug: the master closes, the device is gone
    bool hostHasOpen() const; // the host holds the slave open
    bool waitForHostOpen(bool open, std::chrono::milliseconds timeout) const;
    int hostBaudRate() const; // the rate the host has set on the line
    int moduleBaudRate() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};
