// SPDX-License-Identifier: GPL-3.0-or-later
// Writing: every byte within the time-out or an error, never silently fewer.
#include "PortTestBase.h"
#include "PtyPair.h"
#include "VirtualModule.h"

#include <chrono>
#include <limits>

#include <unistd.h>

using namespace std::chrono_literals;

TEST(ComPortWrite, ClosedPortRefusesWithoutAnErrorNumberAndEmptyTextSendsNothing) {
    PtyPair pty;
    UiThreadLoop ui; // never run: this thread reads the bytes itself
    TComPort port;
    port.setPoster(ui.poster());
    port.setPort(pty.slavePath());
    EXPECT_EQ(comPortError([&] { port.writeStr(u"AT"); }), "WriteFile function failed");
    EXPECT_EQ(comPortError([&] { port.readStr(1); }), "ReadFile function failed");
    EXPECT_EQ(comPortError([&] { port.inputCount(); }), "ClearCommError function failed");
    port.open();
    EXPECT_EQ(port.writeStr(u""), 0);
    EXPECT_EQ(port.readStr(5), u"") << "nothing waiting: no wait either";
    EXPECT_EQ(port.readStr(std::numeric_limits<int>::max()), u"") << "no buffer of that size";
    ASSERT_EQ(::write(pty.master(), "hi", 2), 2);
    // The tty layer hands bytes over asynchronously; a read takes what has arrived.
    std::u16string got;
    for (int tries = 0; tries < 500 && got.size() < 2; ++tries) {
        got += port.readStr(5);
        ::usleep(2000);
    }
    EXPECT_EQ(got, u"hi");
}
