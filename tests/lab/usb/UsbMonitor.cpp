// SPDX-License-Identifier: GPL-3.0-or-later
#include "UsbMonitor.h"

#include "SystemError.h"

#include <cerrno>
#include <charconv>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

UsbMonitor::UsbMonitor(int bus) {
    // Bus 3, for example, gives ".../usbmon/3u". O_NONBLOCK lets drain() stop at EAGAIN instead of
    // blocking when no event is waiting.
    const std::string path = "/sys/kernel/debug/usb/usbmon/" + std::to_string(bus) + "u";
    m_fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (m_fd < 0)
        throwErrno("open " + path);
}

UsbMonitor::~UsbMonitor() {
    ::close(m_fd);
}

void UsbMonitor::drain(const std::function<void(std::string_view line)>& event) {
    // Each read gives one event, ended by a newline.
    char buffer[4096];
    for (;;) {
        const ssize_t count = ::read(m_fd, buffer, sizeof buffer);
        // An interrupted read is retried, while EAGAIN or a zero count means nothing is left.
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0 && errno == EAGAIN)
            return;
        if (count < 0)
            throwErrno("read usbmon");
        if (count == 0)
            return;
        // The views handed to `event` point into the local buffer and are valid only during that
        // call.
        std::string_view text(buffer, static_cast<std::size_t>(count));
        while (!text.empty()) {
            const std::size_t end = text.find('\n');
            event(text.substr(0, end));
            // A trailing newline leaves the text empty, so no empty line follows. "a\nb\n" gives
            // "a" and then "b". A last piece without a newline is still handed over.
            text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        }
    }
}

namespace {

// Only ' ' separates words and runs of spaces are skipped, so an empty or all-space line gives no
// words.
std::vector<std::string_view> words(std::string_view line) {
    std::vector<std::string_view> result;
    while (!line.empty()) {
        const std::size_t start = line.find_first_not_of(' ');
        if (start == std::string_view::npos)
            break;
        line.remove_prefix(start);
        const std::size_t end = line.find(' ');
        result.push_back(line.substr(0, end));
        line = end == std::string_view::npos ? std::string_view{} : line.substr(end);
    }
    return result;
}

std::optional<unsigned> hexValue(std::string_view text) {
    unsigned value = 0;
    // Base 16 with no prefix: "21" gives 0x21 and "0000" gives 0. Empty text, trailing non-hex
    // characters or a value too large for unsigned give nullopt.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    if (error != std::errc{} || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// The data bytes after "=", printed as runs of hex digits (four bytes a word).
std::vector<unsigned> dataBytes(const std::vector<std::string_view>& fields, std::size_t from) {
    std::vector<unsigned> bytes;
    for (std::size_t i = from; i < fields.size(); ++i) {
        // Fields are cut into two-digit pairs, so "80250000" gives 0x80 0x25 0x00 0x00. An odd
        // last digit is ignored, and any pair that isn't hex empties the whole result.
        for (std::size_t at = 0; at + 1 < fields[i].size(); at += 2) {
            const std::optional<unsigned> byte = hexValue(fields[i].substr(at, 2));
            if (!byte)
                return {};
            bytes.push_back(*byte);
        }
    }
    return bytes;
}

// bmRequestType 0x21 is host-to-device, class, interface recipient. 0x20 and 0x22 are the CDC
// SET_LINE_CODING and SET_CONTROL_LINE_STATE requests, and DTR and RTS are bits 0 and 1 of wValue.
constexpr unsigned kClassToInterface = 0x21;
constexpr unsigned kSetLineCoding = 0x20;
constexpr unsigned kSetControlLineState = 0x22;
constexpr unsigned kDtr = 0x1;
constexpr unsigned kRts = 0x2;

} // namespace

std::optional<AcmRequest> acmRequestIn(std::string_view line) {
    // URB tag, time, event type, address, then for a control submission "s" and the
    // setup packet: bmRequestType bRequest wValue wIndex wLength, then the data
    // length and "=" before the data.
    //   ... S Co:3:002:0 s 21 20 0000 0000 0007 7 = 80250000 000008
    const std::vector<std::string_view> fields = words(line);
    // Eleven fields reach the data length. "S" marks a submission and "Co:" a control-out
    // transfer.
    if (fields.size() < 11 || fields[2] != "S" || !fields[3].starts_with("Co:") || fields[4] != "s")
        return std::nullopt;
    const std::optional<unsigned> type = hexValue(fields[5]);
    const std::optional<unsigned> request = hexValue(fields[6]);
    const std::optional<unsigned> value = hexValue(fields[7]);
    if (!type || !request || !value || *type != kClassToInterface)
        return std::nullopt;
    // This request carries its state in wValue and has no data stage: wValue 0003 gives dtr and
    // rts both true.
    if (*request == kSetControlLineState)
        return AcmRequest{AcmRequest::Kind::ControlLines, 0, (*value & kDtr) != 0,
                          (*value & kRts) != 0};
    // A line coding needs "=" as field 11, followed by its data words.
    if (*request != kSetLineCoding || fields.size() < 13 || fields[11] != "=")
        return std::nullopt;
    const std::vector<unsigned> data = dataBytes(fields, 12);
    if (data.size() < 4)
        return std::nullopt;
    // dwDTERate is little-endian in the first four data bytes: 80 25 00 00 gives 0x2580, which is
    // 9600.
    const long long rate = static_cast<long long>(data[0]) | static_cast<long long>(data[1]) << 8 |
                           static_cast<long long>(data[2]) << 16 |
                           static_cast<long long>(data[3]) << 24;
    return AcmRequest{AcmRequest::Kind::LineCoding, rate, false, false};
}
