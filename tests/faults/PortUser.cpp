// SPDX-License-Identifier: GPL-3.0-or-later
// Another program on the same computer that uses a serial port through the very
// same port layer as the configurator: the fault tests start it to hold a port
// against the program under test, or run it as another user.
//
// Usage: fault_port_user DEVICE STEP...
//   open           open the port
//   close          close it
//   write=TEXT     write TEXT on it
//   wait           wait for a line on standard input, or its end
// Prints one line per step, "ok" or the error's message, and stops at the first
// failure with exit status 1.
#include "ComPort.h"

#include <cstdio>
#include <exception>
#include <stdexcept>
#include <string>
#include <string_view>

#include <unistd.h>

namespace {

void runStep(TComPort& port, std::string_view step) {
    constexpr std::string_view write = "write=";
    if (step == "open") {
        port.open();
    } else if (step == "close") {
        port.close();
    } else if (step.substr(0, write.size()) == write) {
        const std::string_view text = step.substr(write.size());
        port.writeStr(std::u16string(text.begin(), text.end()));
    } else if (step == "wait") {
        char byte = 0;
        while (byte != '\n' && ::read(STDIN_FILENO, &byte, 1) > 0) {
        }
    } else {
        throw std::invalid_argument("unknown step " + std::string(step));
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s DEVICE STEP...\n", argv[0]);
        return 2;
    }
    TComPort port;
    port.setPort(argv[1]);
    for (int i = 2; i < argc; ++i) {
        try {
            runStep(port, argv[i]);
        } catch (const std::exception& error) {
            std::printf("%s\n", error.what());
            std::fflush(stdout);
            return 1;
        }
        std::printf("ok\n");
        std::fflush(stdout);
    }
    return 0;
}
