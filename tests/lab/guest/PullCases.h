// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <gtest/gtest.h>

#include <string>

// When the USB adapter is pulled out: while the program waits for a reply, or while
// the module streams at it.
struct PullCase {
    const char* name;
    bool streaming;
};

inline constexpr PullCase kPullCases[] = {{"WhileAReplyIsAwaited", false},
                                          {"WhileTheModuleStreams", true}};

inline auto pullCases() {
    return testing::ValuesIn(kPullCases);
}

inline std::string pullCaseName(const testing::TestParamInfo<PullCase>& info) {
    return info.param.name;
}
