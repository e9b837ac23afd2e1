// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ModuleState.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// A serial Bluetooth module played on the master side of a pseudo-terminal.
// The configurator opens the slave side exactly as it opens a USB adapter.
//
// It plays one of three command sets (CommandSet; each set's answers in its own
// file, PlainCommandSet, CrLfCommandSet, OkPlusCommandSet) and keeps what a module
// holds (ModuleState: name, PIN, rates), so its queries answer what was set.
// By default it plays this program's own set: a command ends after a short quiet
// gap (no terminator is sent); "OK" to "AT", "OKsetname" to "AT+NAME...",
// "OKsetPIN" to "AT+PIN..." and "OK<rate>" to "AT+BAUDn", after which it runs at
// the new rate. While the host's line rate (read from the pseudo-terminal) differs
// from its own, what it sends is unintelligible and what it receives gets no answer.
//
// CommandSet::CrLf: commands end with CR LF, and until one comes the module holds
// what it heard as the start of a line, across pauses and the host's closes; what
// it hears at another rate than its own joins that line as noise (never a line
// end). Each line gets its answer; bytes without a line end get none. Its command
// mode keeps its rate; AT+UART sets the data mode's (Options::uartAtOnce: both, once
// its "OK" is out).
//
// CommandSet::OkPlus: no terminator, answers "OK+Set:<value>"; a baud command is
// stored and takes effect at the next power-up (powerCycle()). Its variants answer
// AT+VERR? instead of AT+VERS?, or want CR LF after each command and send it after
// each answer.
//
// In any set, Options::guardTime plays firmware that hears nothing for a while after
// each reply: a command that starts then is lost.
//
// The module never holds the slave open itself, so it can tell whether the host has
// the port open. Bytes sent while the host has it closed are lost, as on a real line.
class VirtualModule {
public:
    // What the module saw or did, reported on the module's own thread.
    struct Event {
        // Line: CommandSet::CrLf only, a line the module took, after the Command
        // that ended it.
        enum class Kind { HostOpened, HostClosed, Command, Line, Reply };
        Kind kind;
        // Command: as received; Line: all of it, what was held before and the CR LF
        // included; Reply: as the module meant it
        std::string bytes;
        bool understood = true; // Command: false when it came at a rate not the module's
        int hostRate = 0;
        int moduleRate = 0;
        bool lost = false; // Command: it came within the guard time and was lost
    };

    using CommandSet = ModuleCommandSet;
    using QueryForm = OkPlusQueryForm;
    using VersionQuery = OkPlusVersionQuery;

    struct Options {
        // Non-empty: registers <runtimeDir>/<linkName> -> device, removed on exit.
        // One plain name: empty, "/", "." and ".." are refused (std::invalid_argument).
        std::string linkName;
        std::string runtimeDir; // empty: userSerialRuntimeDir()
        std::chrono::milliseconds quietGap{40};
        // Any set: a command whose first byte comes within this time after the end of
        // the module's last reply is lost (no answer, no change), as on firmware that
        // takes about one command a second. 0: no guard time.
        std::chrono::milliseconds guardTime{0};
        int moduleBaudRate = 9600;
        CommandSet commandSet = CommandSet::Plain;
        // CrLf: the newer firmware, which answers "ERROR:(1D)" to AT+PSWD=<pin>, takes
        // AT+PSWD="<pin>" and reports the PIN as +PIN:"<pin>".
        bool quotedPin = false;
        // OkPlus: how its queries answer, "OK+Get:<value>" or "OK+<KEY>:<value>".
        QueryForm queryForm = QueryForm::Get;
        // OkPlus: the version query it answers; the other one gets no answer.
        VersionQuery okPlusVersionQuery{VersionQuery::Vers};
        // OkPlus: a clone that wants each command ended by CR LF (one without gets no
        // answer, "AT" alone included) and ends each reply with CR LF.
        bool okPlusCrLf{false};
        // CrLf: firmware whose command mode moves to the new rate at once after its
        // "OK" to AT+UART=<rate>,... (the data mode's rate too).
        bool uartAtOnce{false};
        // Plain: a module that answers AT+BAUDn with "OK<the rate it runs at>" and
        // keeps that rate.
        bool keepsRate = false;
        // What the module holds at start; empty: the set's own default (ModuleSetup).
        // A PIN of the OkPlus set is 6 digits; an address is 12 hex digits. Refused
        // otherwise (std::invalid_argument).
        std::string name;
        std::string pin;
        std::string version;
        std::string address;
        // CrLf: the data mode's rate (AT+UART); OkPlus: the rate the module takes at
        // its next power-up, one of its table. 0: moduleBaudRate.
        int storedBaudRate = 0;
        bool answerCommands = true; // false: receive and record only
        // Non-zero: replies go out in pieces of this many bytes, `replyPause` apart.
        std::size_t replyPieceSize = 0;
        std::chrono::milliseconds replyPause{50};
        // The stream no faster than the host's line rate (ten bits a byte), as a real
        // module's: for a far end that delivers at once whatever it is given (QEMU's
        // USB adapter) instead of at the line's pace as a pseudo-terminal's reader
        // takes it.
        bool streamAtLineRate = false;
        // What an adapter's chip keeps for the host's next open (a banner or an event
        // line the module sent while no program had the port): put into the terminal
        // before the host first opens it, so the host finds it waiting at open.
        std::string heldForHost;
        std::function<void(const Event&)> onEvent; // keep it short; don't call back in

        // A module that answers nothing: only what the host sends is recorded.
        static Options recordOnly() {
            Options options;
            options.answerCommands = false;
            return options;
        }
    };

    VirtualModule(); // default options
    explicit VirtualModule(Options options);
    ~VirtualModule(); // stops, closes the master, removes the link
    VirtualModule(const VirtualModule&) = delete;
    VirtualModule& operator=(const VirtualModule&) = delete;

    const std::string& devicePath() const; // /dev/pts/N
    const std::string& linkPath() const;   // empty when not registered

    std::string received() const; // every byte the host wrote, in order
    // Received bytes split at quiet gaps (in either command set).
    std::vector<std::string> commands() const;
    void clearReceived();
    // Waits until received() holds at least `expected` (as a substring).
    bool waitForReceived(std::string_view expected, std::chrono::milliseconds timeout) const;
    bool waitForCommandCount(std::size_t count, std::chrono::milliseconds timeout) const;

    // Raw bytes to the host, now (misframed at a wrong host rate). Waits while the
    // host's input is full, up to a few seconds. Throws std::logic_error after hangUp.
    void send(std::string_view bytes);
    // Returns at once; the pieces go out from the module's own thread, `pause` apart,
    // so the caller's thread stays free to read them one by one. A further call first
    // waits for the pieces still going out; hangUp and the destructor drop them.
    void sendInPieces(std::string_view bytes, std::size_t pieceSize,
                      std::chrono::milliseconds pause);
    // Sends bytes continuously (pattern repeated) until stopStream or totalBytes (0 = endless).
    void startStream(std::string pattern, std::size_t totalBytes = 0);
    void stopStream();
    std::size_t streamedBytes() const;

    // A simulated unplug: the master closes and the link goes. The host's writes then
    // fail with EIO and its reads see end of file.
    void hangUp();
    bool hostHasOpen() const; // the host holds the slave open
    bool waitForHostOpen(bool open, std::chrono::milliseconds timeout) const;
    int hostBaudRate() const;   // the rate the host has set on the line; 0 after hangUp
    int moduleBaudRate() const; // the rate the module runs at now

    // Switched off and on: the OkPlus module runs at its stored rate from then on;
    // the others keep what they have (their rate and all they hold). Returns the
    // rate the module runs at after it.
    int powerCycle();
    // What the module holds now, as its queries would report it.
    ModuleState state() const;
    std::string name() const;
    std::string pin() const;
    // CrLf: the data mode's rate (AT+UART); OkPlus: the rate it takes at its next
    // power-up; Plain: the rate it runs at.
    int storedBaudRate() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};
