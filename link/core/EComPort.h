// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <stdexcept>
#include <string>

// The one error type of the serial link. Its message is the failed operation's
// text followed by " (Error: N)" with the system's error number, or the text
// alone when the system gave no number (errorCode() == 0).
class EComPort : public std::runtime_error {
public:
    EComPort(const std::string& operation, int errorCode);

    const std::string& operation() const { return m_operation; }
    int errorCode() const { return m_errorCode; }

private:
    std::string m_operation;
    int m_errorCode;
};
