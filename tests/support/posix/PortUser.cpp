// SPDX-License-Identifier: GPL-3.0-or-later
// Another program on the same computer that uses a serial port through the very
// same port layer as the configurator: the tests start it to hold a port
// against the program under test, or run it as another user.
//
// Usage: port_user DEVICE STEP...
//   open           open the port
//   close          close it
//   write=TEXT     write TEXT on it
//   wait           wait for a line on standard input, or its end
//   lock           open the device itself and take only its advisory lock (flock),
//                  as other serial programs that keep the lock convention do; held
//                  until the program ends
// Prints one line per step, "ok" or the error's message, and stops at the first
// failure with exit status 1.
#include "ComPort.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <string>
#include <string_view>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// Opens the device and takes its lock, without the port layer's exclusive mode.
void lockDevice(const std::string& device) {
    const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0)
        throw std::runtime_error("could not lock " + device + ": " + std::strerror(errno));
    // Left open on purpose: the lock lasts as long as the program.
}

void runStep(TComPort& port, std::string_view step) {
    constexpr std::string_view write = "write=";
    if (step == "lock") {
        lockDevice(port.port());
    } else if (step == "open") {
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
