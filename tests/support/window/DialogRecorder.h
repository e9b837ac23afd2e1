// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "DialogSeam.h"

#include <vector>

// Takes the place of the real dialogs while it lives: every box the program asks
// for is recorded and answered at once with its first button.
class DialogRecorder {
public:
    DialogRecorder();
    ~DialogRecorder();
    DialogRecorder(const DialogRecorder&) = delete;
    DialogRecorder& operator=(const DialogRecorder&) = delete;

    const std::vector<DialogRequest>& requests() const { return m_requests; }
    void clear() { m_requests.clear(); }

private:
    std::vector<DialogRequest> m_requests;
    DialogHandler m_previous;
};
