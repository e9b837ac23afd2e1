// SPDX-License-Identifier: GPL-3.0-or-later
#include "HelpText.h"

#include "ProjectInfo.h"

// Returns a pointer to a string literal with static storage, so the caller owns nothing. Adjacent
// literals join into one string, each line wrapped by hand and ending in "\n".
const char* helpText() {
    // The exit status list here gives 0 to 4 and 130, the same numbers as the matching enumerators
    // in ExitStatus.
    return "Usage: quenlo-btctl [OPTION]... COMMAND [PORT]\n"
           "Configures a serial Bluetooth module that takes AT commands: its name, its\n"
           "PIN and the baud rate of its serial side, from a terminal or a script.\n"
           "\n"
           "Commands:\n"
           "  list                the serial ports, one per line, with what the system\n"
           "                      knows about each (driver, USB id, serial number,\n"
           "                      product, /dev/serial/by-id name)\n"
           "  probe PORT          opens the port, sends \"AT\" and prints the reply\n"
           "  set PORT            opens the port, sends \"AT\", then the commands asked\n"
           "                      for, in this order: name, PIN, module rate; waits for\n"
           "                      each reply and stops at the first failure\n"
           "  find-rate PORT      sends \"AT\" at each module rate, 1200 to 115200, and\n"
           "                      prints the first rate the module answers \"OK\" at;\n"
           "                      a rate the port can't run is skipped and said\n"
           "\n"
           "Options:\n"
           "      --baud=RATE         line rate of the computer's side (default 9600)\n"
           "      --name=NAME         set: the module's Bluetooth name; every character\n"
           "                          must be one of U+0000 to U+00FF\n"
           "      --pin=PIN           set: the module's PIN, digits only, at most\n"
           "                          2147483647; sent as typed (leading zeros stay)\n"
           "      --module-rate=RATE  set: the module's own rate: 1200, 2400, 4800,\n"
           "                          9600, 19200, 38400, 57600 or 115200; sent last,\n"
           "                          after which the module talks at that rate\n"
           "      --timeout=MS        how long to wait for each reply (default 1000)\n"
           "      --json              print the result as one JSON document\n"
           "  -h, --help              print this help and exit\n"
           "  -V, --version           print the version and exit\n"
           "\n"
           "PORT is a name as `list` prints it: a device path such as /dev/ttyUSB0 on\n"
           "Linux, COM3 on Windows. A reply counts as an answer when it begins with \"OK\".\n"
           "Errors go to standard error with the system's error number, for example\n"
           "\"Unable to open com port (Error: 2)\". Ctrl+C closes the port, then exits.\n"
           "\n"
           "Exit status:\n"
           "  0    success\n"
           "  1    the module did not answer, or not with \"OK\" (find-rate: at no rate)\n"
           "  2    bad command line\n"
           "  3    the port failed: could not be opened, set to the rate, written or read\n"
           "  4    refused input (a name or PIN the module can't be given); nothing sent\n"
           "  130  interrupted (Ctrl+C); the port was closed\n";
}

// Builds a new string on each call, ending in a newline. The std::string on the left makes each +
// a string append.
std::string versionText() {
    return std::string("quenlo-btctl ") + projectVersion + "\n";
}
