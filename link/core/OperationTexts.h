// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The operation texts of EComPort's messages, the same on every system. A front end
// that treats one failure apart (find-rate skips a rate the line settings refused)
// compares EComPort::operation() with these.
namespace OperationText {
inline constexpr const char* openFailed = "Unable to open com port";
inline constexpr const char* openWhileLinkCloses =
    "Unable to open com port: its Bluetooth link is still closing the last connection";
inline constexpr const char* queuesFailed = "SetupComm function failed";
inline constexpr const char* lineSettingsFailed = "SetCommState function failed";
inline constexpr const char* timeoutsFailed = "SetCommTimeouts failed";
inline constexpr const char* writeFailed = "WriteFile function failed";
inline constexpr const char* readFailed = "ReadFile function failed";
inline constexpr const char* queryFailed = "ClearCommError function failed";
inline constexpr const char* purgeFailed = "PurgeComm function failed";
} // namespace OperationText
