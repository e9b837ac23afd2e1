// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <optional>
#include <string_view>

// usbmon's text interface for one bus (debugfs: /sys/kernel/debug/usb/usbmon/<bus>u):
// what host drivers ask of the devices on it, from the moment it is opened. A gadget
// function sees the host's class requests only inside the kernel (the ACM function
// keeps the line coding to itself), so this is how the lab learns them.
class UsbMonitor {
public:
    explicit UsbMonitor(int bus); // throws std::system_error (no usbmon, no debugfs)
    ~UsbMonitor();
    UsbMonitor(const UsbMonitor&) = delete;
    UsbMonitor& operator=(const UsbMonitor&) = delete;

    // Hands each event recorded so far to `event`, one text line each, and returns
    // when none is left; never waits.
    void drain(const std::function<void(std::string_view line)>& event);

private:
    int m_fd = -1;
};

// A CDC ACM class request a host driver sent, as usbmon shows its submission.
struct AcmRequest {
    enum class Kind { LineCoding, ControlLines };
    Kind kind;
    long long rate = 0; // LineCoding: dwDTERate, bits per second
    bool dtr = false;   // ControlLines
    bool rts = false;
};

// The request an event line records, if it is a SET_LINE_CODING or
// SET_CONTROL_LINE_STATE submission (control out, class, to an interface).
std::optional<AcmRequest> acmRequestIn(std::string_view line);
