// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ComPort.h"
#include "UiThreadLoop.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

// A port whose events come through a test UI thread, with handlers that record what
// they see the way the application's handlers would: each receive event reads the
// bytes it was told of.
class PortTestBase : public ::testing::Test {
protected:
    PortTestBase() {
        port.setPoster(ui.poster());
        port.onAfterOpen = [this] {
            expectOnUiThread();
            ++afterOpenCount;
        };
        port.onAfterClose = [this] {
            expectOnUiThread();
            ++afterCloseCount;
        };
        port.onRxChar = [this](int count) {
            expectOnUiThread();
            EXPECT_GT(count, 0);
            chunks.push_back(port.readStr(count));
            EXPECT_EQ(chunks.back().size(), static_cast<std::size_t>(count));
        };
    }

    void expectOnUiThread() const {
        EXPECT_TRUE(ui.onUiThread()) << "a handler ran off the UI thread";
    }

    std::u16string receivedText() const {
        std::u16string text;
        for (const std::u16string& chunk : chunks)
            text += chunk;
        return text;
    }

    // Every write ends within `total`, however long its text.
    void limitEachWriteTo(std::chrono::milliseconds total) {
        TComSettings settings;
        settings.writeTotalConstant = total;
        settings.writeTotalMultiplier = std::chrono::milliseconds(0);
        port.setSettings(settings);
    }

    bool runUntilReceived(std::size_t size) {
        return ui.runUntil([&] { return receivedText().size() >= size; });
    }

    UiThreadLoop ui;
    TComPort port;
    std::vector<std::u16string> chunks;
    int afterOpenCount = 0;
    int afterCloseCount = 0;
};

// What an EComPort escaping `call` says; empty when nothing escaped.
template <typename Call> std::string comPortError(Call&& call) {
    try {
        call();
    } catch (const EComPort& error) {
        return error.what();
    }
    return {};
}
