// SPDX-License-Identifier: GPL-3.0-or-later
#include "EComPort.h"

namespace {
std::string composeMessage(const std::string& operation, int errorCode) {
    if (errorCode == 0)
        return operation;
    // With error 5 the message reads "ReadFile function failed (Error: 5)"; a zero error leaves
    // the operation text alone.
    return operation + " (Error: " + std::to_string(errorCode) + ")";
}
} // namespace

EComPort::EComPort(const std::string& operation, int errorCode)
    : std::runtime_error(composeMessage(operation, errorCode)), m_operation(operation),
      m_errorCode(errorCode) {}
