// SPDX-License-Identifier: GPL-3.0-or-later
// lab-usb-chip: a USB serial adapter's chip, played inside the lab guest, so that the
// kernel's own host drivers (ch341, cp210x, pl2303) drive a device whose far end is
// a virtual module.
//
//   lab-usb-chip --chip ch341|cp2102|cp2104|pl2303ta --udc dummy_udc.N --gadget NAME
//                --serial SERIAL --far-end PTY_SLAVE_PATH
//
// It makes the configfs gadget /sys/kernel/config/usb_gadget/NAME with the chip's
// vendor and product ids, bcdDevice and bcdUSB (the pl2303 driver tells its types
// apart by these; the composite layer reports bcdUSB 2.00 whatever is set, so a
// PL2303HX, which needs 1.10, can't be made), the serial number SERIAL and one
// configuration with the FunctionFS function ffs.NAME, mounted at
// /run/quenlo-usbchip/NAME. It answers the host driver's control requests as the
// chip does, stalls those it doesn't know, carries bytes between the bulk endpoints
// and PTY_SLAVE_PATH (the slave of a pseudo-terminal whose master a virtual module
// holds), and runs that line at the rate the chip's clock makes from the registers
// the driver wrote. What the module sends while the host reads nothing stays in the
// chip, up to the chip's receive buffer.
//
// Standard output, one line per event, flushed:
//   bound                    the gadget is on the UDC (plugged in)
//   configured               the host set the configuration
//   divisor ...              the registers the rate came from, raw
//   rate BPS                 the rate the chip runs at now
//   lines dtr=D rts=R        the modem lines it drives (0 or 1)
//   stall type=.. request=.. value=.. index=.. length=..   a request it refused
//   overrun N                bytes from the far end dropped, the buffer full
//   far end hung up          the module's side closed
//   unbound                  the gadget left the UDC (pulled out)
//   state rate=BPS dtr=D rts=R   the answer to "state" (rate 0 before the host set one)
// Standard input, one command a line: unplug (the gadget leaves the UDC), plug
// (binds it again), state (what the chip was set to, including every request the
// host saw answered before it sent the command), quit (unbind, remove the gadget,
// exit); the end of the input, SIGINT, SIGTERM and SIGHUP quit too. Exit status 0 after quit, 1 on
// a failure (said on standard error), 2 for a bad command line.
#include "ChipRunner.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <map>
#include <string>
#include <string_view>

#include <sys/signalfd.h>
#include <unistd.h>

namespace {

constexpr const char* kUsage =
    "usage: lab-usb-chip --chip ch341|cp2102|cp2104|pl2303ta --udc UDC --gadget NAME "
    "--serial SERIAL --far-end PTY_SLAVE_PATH\n";

// Names that become paths: letters, digits and a few marks, never "/" or "..".
bool plainName(std::string_view name, std::string_view marks) {
    if (name.empty() || name.size() > 64 || name == "." || name == "..")
        return false;
    for (const char c : name) {
        const bool letterOrDigit =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!letterOrDigit && marks.find(c) == std::string_view::npos)
            return false;
    }
    return true;
}

bool printable(std::string_view text) {
    if (text.empty() || text.size() > 126)
        return false;
    for (const char c : text)
        if (c < 0x20 || c > 0x7e)
            return false;
    return true;
}

void say(const std::string& line) {
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    std::map<std::string, std::string> options;
    for (int i = 1; i + 1 < argc; i += 2)
        options[argv[i]] = argv[i + 1];
    const bool complete = argc == 11 && options.size() == 5 && options.count("--chip") &&
                          options.count("--udc") && options.count("--gadget") &&
                          options.count("--serial") && options.count("--far-end");
    if (!complete) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    std::unique_ptr<UsbChip> chip = makeUsbChip(options["--chip"]);
    const ChipRunner::Setup setup{options["--gadget"], options["--udc"], options["--serial"],
                                  options["--far-end"]};
    if (!chip || !plainName(setup.gadget, "_-") || !plainName(setup.udc, "._-") ||
        !printable(setup.serial)) {
        std::fputs(kUsage, stderr);
        return 2;
    }

    // A reader of the events that went away must not end the chip before it has
    // removed its gadget; the signals that end it are read in the chip's own poll.
    std::signal(SIGPIPE, SIG_IGN);
    sigset_t stops;
    sigemptyset(&stops);
    for (const int stop : {SIGINT, SIGTERM, SIGHUP})
        sigaddset(&stops, stop);
    sigprocmask(SIG_BLOCK, &stops, nullptr);
    const int stopSignals = ::signalfd(-1, &stops, SFD_CLOEXEC | SFD_NONBLOCK);
    try {
        ChipRunner runner(std::move(chip), setup, say);
        runner.run(STDIN_FILENO, stopSignals);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "lab-usb-chip: %s\n", error.what());
        return 1;
    }
    return 0;
}
