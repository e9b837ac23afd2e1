// SPDX-License-Identifier: GPL-3.0-or-later
#include "PosixPortList.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include <unistd.h>

namespace {

// Sets XDG_RUNTIME_DIR (or unsets it) for one scope and puts the old value back.
class RuntimeDirVariable {
public:
    // The old value is saved only when the variable is set, so the destructor unsets it again when
    // it started out unset.
    explicit RuntimeDirVariable(const std::optional<std::string>& value) {
        if (const char* old = std::getenv(name)) {
            m_old = old;
        }
        set(value);
    }
    ~RuntimeDirVariable() { set(m_old); }

private:
    static constexpr const char* name = "XDG_RUNTIME_DIR";
    // setenv is called with overwrite 1, so an existing value is replaced.
    static void set(const std::optional<std::string>& value) {
        if (value) {
            setenv(name, value->c_str(), 1);
        } else {
            unsetenv(name);
        }
    }
    std::optional<std::string> m_old;
};

// Unset, empty and relative values all fall back to /run/user/UID/serial; an absolute value gets
// "/serial" appended, as "/tmp/session-7" becomes "/tmp/session-7/serial".
TEST(RuntimeDirTest, FollowsAnAbsoluteXdgRuntimeDirElseTheUsersRunFolder) {
    const std::string fallback = "/run/user/" + std::to_string(getuid()) + "/serial";
    const struct {
        std::optional<std::string> variable;
        std::string expected;
    } cases[] = {
        {std::nullopt, fallback},
        {"/tmp/session-7", "/tmp/session-7/serial"},
        {"/run/user/4242", "/run/user/4242/serial"},
        {"", fallback},
        {"relative/dir", fallback},
    };
    for (const auto& c : cases) {
        // Scoped to the loop body, so each case restores the variable before the next one sets it.
        RuntimeDirVariable variable(c.variable);
        EXPECT_EQ(userSerialRuntimeDir(), c.expected) << c.variable.value_or("(unset)");
    }
}

} // namespace
