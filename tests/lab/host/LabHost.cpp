// SPDX-License-Identifier: GPL-3.0-or-later
// The lab's host side: plays the virtual modules at the far ends of the guest's two
// serial devices, a 16550 UART (ttyS1) and an FTDI USB adapter (ttyUSB0), and
// answers the guest's tests over its control port with the remote-module protocol
// (RemoteLines.h), plus what only the lab can do:
//
//   hangup ttyUSB0          pulls the adapter out (QMP device_del)
//   plug ttyUSB0            plugs it back in, to the same module
//   chiprate NAME           the rate the emulated chip runs at (QEMU's trace)
//   modemlines NAME         "DTR RTS" as the chip has them, each 0 or 1
//
// A new module for the UART is swapped in under QEMU (chardev-change); the USB
// adapter can't swap its far end, so it is pulled out and plugged in to the new one.
//
// Usage: lab-host DIR   makes DIR/ttyS1 and DIR/ttyUSB0 (links to the modules'
// devices, for QEMU's command line) and the control socket DIR/control.sock, prints
// "ready", serves QEMU's one connection (QMP on DIR/qmp.sock, the trace in
// DIR/trace.log) and ends with it.
#include "ChipTrace.h"
#include "Qmp.h"
#include "RemoteLines.h"
#include "ShownText.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <string>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace std::chrono;

namespace {

constexpr const char* kUart = "ttyS1";
constexpr const char* kAdapter = "ttyUSB0";
// Names on QEMU's command line (scripts/lab): the chardev ids are the guest's device
// names; the adapter's fixed serial number keeps its by-id name across replugs.
constexpr const char* kAdapterDevice = "usbserial0";
constexpr const char* kAdapterSerial = "QUENLO-LAB-1";

class Lab {
public:
    explicit Lab(const fs::path& dir)
        : m_dir(dir), m_qmp((dir / "qmp.sock").string()), m_trace((dir / "trace.log").string()),
          m_lines(
              [this](const std::string& name, const std::string& device) { attach(name, device); },
              [](const std::string&) {}) {
        for (const char* name : {kUart, kAdapter})
            handle(std::string("module ") + name);
    }

    // From here on QEMU runs: new far ends go to it instead of onto its command line.
    void started() { m_started = true; }

    std::string handle(const std::string& request) {
        std::istringstream in(request);
        std::string verb, name;
        in >> verb >> name;
        try {
            // QEMU's emulated adapter hands the guest whatever it is given at once,
            // faster than any line, so the modules keep to the line's rate themselves.
            if (verb == "module")
                return m_lines.handle(request + " atlinerate");
            if (verb == "hangup" && name == kAdapter) {
                unplug();
                return "ok";
            }
            if (verb == "hangup" && name == kUart)
                throw std::invalid_argument("a UART can't be pulled out");
            if (verb == "plug" && name == kAdapter) {
                plug();
                return "ok";
            }
            if (verb == "chiprate" || verb == "modemlines") {
                const ChipTrace::Chip& chip = chipOf(name);
                if (verb == "chiprate")
                    return chip.rate ? "ok " + std::to_string(*chip.rate) : "error no rate set yet";
                if (!chip.modemLines)
                    return "error no modem lines set yet";
                return std::string("ok ") + (chip.modemLines->dtr ? "1 " : "0 ") +
                       (chip.modemLines->rts ? "1" : "0");
            }
        } catch (const std::exception& error) {
            return std::string("error ") + error.what();
        }
        return m_lines.handle(request);
    }

private:
    const ChipTrace::Chip& chipOf(const std::string& name) {
        if (name == kUart)
            return m_trace.uart();
        if (name == kAdapter)
            return m_trace.usbAdapter();
        throw std::invalid_argument("no device " + name);
    }

    void attach(const std::string& name, const std::string& device) {
        if (name != kUart && name != kAdapter)
            throw std::invalid_argument("the guest has no " + name);
        if (!m_started) {
            const fs::path link = m_dir / name;
            fs::remove(link);
            fs::create_symlink(device, link);
            return;
        }
        const std::string backend =
            "{\"type\":\"serial\",\"data\":{\"device\":" + jsonString(std::string_view(device)) +
            "}}";
        if (name == kUart) {
            m_qmp.execute("chardev-change", "{\"id\":" + jsonString(std::string_view(name)) +
                                                ",\"backend\":" + backend + "}");
            return;
        }
        if (m_adapterPlugged)
            unplug();
        m_qmp.execute("chardev-remove", "{\"id\":" + jsonString(std::string_view(name)) + "}");
        m_qmp.execute("chardev-add", "{\"id\":" + jsonString(std::string_view(name)) +
                                         ",\"backend\":" + backend + "}");
        plug();
    }

    void unplug() {
        if (!m_adapterPlugged)
            throw std::invalid_argument("the adapter is already out");
        m_qmp.execute("device_del", std::string("{\"id\":\"") + kAdapterDevice + "\"}");
        if (!m_qmp.waitForEvent("DEVICE_DELETED", kAdapterDevice, seconds(30)))
            throw std::runtime_error("QEMU did not let the adapter go");
        m_adapterPlugged = false;
    }

    void plug() {
        if (m_adapterPlugged)
            throw std::invalid_argument("the adapter is already in");
        m_qmp.execute("device_add", std::string("{\"driver\":\"usb-serial\",\"id\":\"") +
                                        kAdapterDevice + "\",\"chardev\":\"" + kAdapter +
                                        "\",\"serial\":\"" + kAdapterSerial + "\"}");
        m_adapterPlugged = true;
    }

    fs::path m_dir;
    Qmp m_qmp;
    ChipTrace m_trace;
    bool m_started = false;
    bool m_adapterPlugged = true; // QEMU's command line plugs it in
    RemoteLines m_lines;          // last: its lines attach through the members above
};

int listenOn(const fs::path& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string text = path.string();
    if (text.size() >= sizeof address.sun_path)
        throw std::runtime_error("socket path too long: " + text);
    std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
    fs::remove(path);
    const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) ||
        ::listen(listener, 1) != 0)
        throw std::runtime_error("can't listen on " + text + ": " + std::strerror(errno));
    return listener;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: lab-host DIR\n");
        return 2;
    }
    try {
        const fs::path dir = argv[1];
        Lab lab(dir);
        const int listener = listenOn(dir / "control.sock");
        std::printf("ready\n");
        std::fflush(stdout);
        const int qemu = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (qemu < 0)
            throw std::runtime_error("accept failed");
        lab.started();
        serveRequests(qemu, [&lab](const std::string& request) { return lab.handle(request); });
        ::close(qemu);
        ::close(listener);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "lab-host: %s\n", error.what());
        return 1;
    }
    return 0;
}
