// SPDX-License-Identifier: GPL-3.0-or-later
#include "RuntimeLink.h"
#include "PosixPortList.h"
#include "VirtualModule.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class RuntimeLinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A folder unique to this process under the temp folder, removed before and after each
        // test, so leftovers from an earlier run don't matter.
        m_folder = fs::temp_directory_path() / ("vmodule-links-" + std::to_string(getpid()));
        fs::remove_all(m_folder);
    }
    void TearDown() override { fs::remove_all(m_folder); }

    VirtualModule::Options named(const std::string& name) const {
        VirtualModule::Options options;
        options.linkName = name;
        // The subfolder does not exist yet, so the module has to create it.
        options.runtimeDir = (m_folder / "serial").string();
        return options;
    }

    fs::path m_folder;
};

TEST_F(RuntimeLinkTest, RegistersThePortAndRemovesItOnExit) {
    const fs::path link = m_folder / "serial" / "quenlo-test";
    {
        VirtualModule module(named("quenlo-test"));
        EXPECT_EQ(module.linkPath(), link.string());
        // The link points straight at the module's device.
        EXPECT_EQ(fs::read_symlink(link), module.devicePath());
        struct stat info {};
        ASSERT_EQ(stat((m_folder / "serial").c_str(), &info), 0);
        // The folder is created with owner-only permissions (0700).
        EXPECT_EQ(info.st_mode & 0777, 0700u);
        // The registered port is what the port list shows.
        const auto ports =
            listSerialPorts({m_folder / "no-sys", "/dev", (m_folder / "serial").string()});
        EXPECT_EQ(ports, std::vector<std::string>{link.string()});
    }
    // Destroying the module removes its link.
    EXPECT_FALSE(fs::exists(fs::symlink_status(link)));
}

TEST_F(RuntimeLinkTest, ANewerModuleOfTheSameNameKeepsItsLink) {
    fs::create_directories(m_folder / "serial");
    // A dangling link of the same name, left by a module that is gone.
    fs::create_symlink("/dev/pts/does-not-exist", m_folder / "serial" / "same");
    auto first = std::make_unique<VirtualModule>(named("same")); // replaces the stale link
    EXPECT_EQ(fs::read_symlink(first->linkPath()), first->devicePath());
    VirtualModule second(named("same"));
    EXPECT_EQ(fs::read_symlink(second.linkPath()), second.devicePath());
    // Destroying the older module must not remove the link the newer one now holds.
    first.reset();
    EXPECT_EQ(fs::read_symlink(second.linkPath()), second.devicePath());
}

TEST_F(RuntimeLinkTest, NeverReplacesSomethingThatIsNotALink) {
    fs::create_directories(m_folder / "serial");
    // A regular file under the name: the constructor throws std::system_error and leaves the file
    // as it was.
    std::ofstream(m_folder / "serial" / "taken") << "data";
    EXPECT_THROW(VirtualModule(named("taken")), std::system_error);
    EXPECT_TRUE(fs::is_regular_file(m_folder / "serial" / "taken"));
}

TEST_F(RuntimeLinkTest, RefusesNamesThatAreNotOnePlainName) {
    const std::string bad[] = {
        "a/b", "..", "../escape", "x..y", ".", "/abs", std::string("nul\0x", 5)};
    for (const std::string& name : bad) {
        EXPECT_THROW(VirtualModule(named(name)), std::invalid_argument) << name;
        EXPECT_FALSE(RuntimeLink::isValidName(name)) << name;
    }
    // A refused name is turned down before the folder is created.
    EXPECT_FALSE(fs::exists(m_folder)) << "nothing is created for a refused name";
    // A dot inside a name is allowed; only names like "." and ".." and names containing ".." are
    // refused.
    EXPECT_TRUE(RuntimeLink::isValidName("quenlo-vmodule.2"));
}

TEST_F(RuntimeLinkTest, DefaultFolderIsTheUsersRuntimeFolder) {
    VirtualModule::Options options;
    options.linkName = "quenlo-test-" + std::to_string(getpid());
    VirtualModule module(options);
    // With no runtimeDir given, the link goes into userSerialRuntimeDir().
    EXPECT_EQ(module.linkPath(), userSerialRuntimeDir() + "/" + options.linkName);
    struct stat info {};
    ASSERT_EQ(stat(userSerialRuntimeDir().c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, getuid());
    // The default folder belongs to the user and has no group or other permission bits.
    EXPECT_EQ(info.st_mode & 077, 0u);
}

} // namespace
