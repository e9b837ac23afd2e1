// SPDX-License-Identifier: GPL-3.0-or-later
// The program as runProgram() runs it, connected to a port before its message loop
// starts, for the tests of the ways a program ends: the fault tests start it, end
// it in one of those ways and look at the port afterwards.
//
// Usage: fault_window_program DEVICE [WAY]
//   (no WAY)   runs until something from outside ends it (a signal, the X server going)
//   exit       calls exit(1) from inside the message loop, as Qt does on a broken X
//              connection
//   terminate  std::terminate() from inside the loop (an exception where none may pass)
//   fault      writes to a page it may not touch, from inside the loop
// Prints "connected" once the port is open and the probe is out, or the error.
#include "Program.h"
#include "Unit1.h"

#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include <sys/mman.h>

namespace {

void endFromInside(const std::string& way) {
    if (way == "exit") {
        std::exit(1);
    } else if (way == "terminate") {
        std::terminate();
    } else if (way == "fault") {
        // A page nothing may touch: the kernel's fault, not one a sanitizer foresees.
        void* page = ::mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        *static_cast<volatile int*>(page) = 1;
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s DEVICE [exit|terminate|fault]\n", argv[0]);
        return 2;
    }
    const std::string device = argv[1];
    const std::string way = argc > 2 ? argv[2] : "";
    return runProgram(argv[0], [&](TForm1& form) {
        form.ComPort1.setPort(device);
        try {
            form.ComPort1.setConnected(true);
        } catch (const std::exception& error) {
            std::printf("%s\n", error.what());
            std::fflush(stdout);
            std::exit(1);
        }
        std::printf("connected\n");
        std::fflush(stdout);
        if (!way.empty())
            QTimer::singleShot(0, [way] { endFromInside(way); });
    });
}
