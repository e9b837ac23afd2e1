// SPDX-License-Identifier: GPL-3.0-or-later
#include "PosixPortList.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// A sysfs tty folder, a /dev folder and a runtime folder in a temporary directory.
class FakeSystem {
public:
    // The pid in the folder name keeps parallel test processes apart; removing it first clears
    // what an earlier run may have left.
    FakeSystem() : m_root(fs::temp_directory_path() / ("portlist-" + std::to_string(getpid()))) {
        fs::remove_all(m_root);
        fs::create_directories(m_root / "sys/class/tty");
        fs::create_directories(m_root / "dev");
        fs::create_directories(m_root / "run");
    }
    ~FakeSystem() { fs::remove_all(m_root); }

    // A tty whose device is driven by `driver` (a link like the kernel's); an empty
    // driver: no device at all.
    fs::path tty(const std::string& name, const std::string& driver) {
        fs::path folder = m_root / "sys/class/tty" / name;
        fs::create_directories(folder);
        if (!driver.empty()) {
            fs::create_directories(folder / "device");
            // The link target is written as given, usually relative like the kernel's; it is not
            // resolved here, so only its last part has to name the driver.
            fs::create_symlink(driver, folder / "device" / "driver");
        }
        return folder;
    }
    // The type file holds the UART type number; the tests use 0 for a port with no UART behind it.
    void uart(const std::string& name, const std::string& driver, int type) {
        std::ofstream(tty(name, driver) / "type") << type << "\n";
    }
    void runtimeLink(const std::string& name, const fs::path& target) {
        fs::create_symlink(target, m_root / "run" / name);
    }

    // The order is the tty class folder, the /dev folder, then the runtime folder.
    PortListSources sources() const {
        return {(m_root / "sys/class/tty").string(), (m_root / "dev").string(),
                (m_root / "run").string()};
    }
    std::string dev(const std::string& name) const { return (m_root / "dev" / name).string(); }
    std::string run(const std::string& name) const { return (m_root / "run" / name).string(); }
    const fs::path& root() const { return m_root; }

private:
    fs::path m_root;
};

// Relative targets as a tty's device/driver link holds them, seen from the folder tty() creates.
constexpr const char* kSerial8250 = "../../../bus/platform/drivers/serial8250";
// Kernels from 6.5 on: the tty's device is a port of the serial-base bus.
constexpr const char* kSerialBase = "../../../../bus/serial-base/drivers/port";

TEST(PortListTest, ListsRealPortsAndRegisteredLinksSortedIgnoringCase) {
    FakeSystem system;
    system.uart("ttyS0", kSerial8250, 4);
    system.uart("ttyS1", kSerial8250, 0); // no UART behind it
    system.uart("ttyS2", kSerial8250, 4);
    system.uart("ttyS10", kSerial8250, 4);
    system.uart("ttyS4", kSerialBase, 0);
    system.uart("ttyS5", kSerialBase, 4);
    system.tty("ttyS6", kSerial8250); // no type file, and the node can't be asked
    system.tty("ttyUSB0", "../../../../bus/usb-serial/drivers/ftdi_sio");
    system.tty("ttyACM0", "../../../../bus/usb/drivers/cdc_acm");
    system.tty("rfcomm0", "");
    system.tty("tty0", "");    // a virtual console: no device
    system.tty("console", ""); // likewise
    system.tty("tty!serial", "../../../bus/platform/drivers/foo");

    system.runtimeLink("quenlo-vmodule", "/dev/null");
    system.runtimeLink("Beta", "/dev/null");
    system.runtimeLink("alpha", "/dev/null");
    system.runtimeLink("dangling", system.root() / "nothing-here");
    system.runtimeLink("folder", system.root());
    std::ofstream(system.run("plain-file")) << "not a device";
    fs::create_directories(system.root() / "run/sub");
    fs::create_symlink("/dev/null", system.root() / "run/sub/nested");

    // Expected: ttyS1 and ttyS4 (type 0), ttyS6, tty0 and console drop out, while rfcomm0, ttyUSB0
    // and ttyACM0 stay without a type file. "tty!serial" lists as /dev/tty/serial. Of the runtime
    // entries only alpha, Beta and quenlo-vmodule remain; the dangling link, folder, plain file
    // and the link in a subfolder do not. Order is by byte with letters folded, so ttyS10 precedes
    // ttyS2 and "/" precedes "A".
    const std::vector<std::string> expected{
        system.dev("rfcomm0"), system.dev("tty/serial"),    system.dev("ttyACM0"),
        system.dev("ttyS0"),   system.dev("ttyS10"),        system.dev("ttyS2"),
        system.dev("ttyS5"),   system.dev("ttyUSB0"),       system.run("alpha"),
        system.run("Beta"),    system.run("quenlo-vmodule")};
    EXPECT_EQ(listSerialPorts(system.sources()), expected);
}

TEST(PortListTest, MissingSourcesGiveAnEmptyList) {
    // Missing folders give an empty list rather than an error; with only the runtime folder
    // missing, the /dev ports are still listed.
    const fs::path nowhere = fs::temp_directory_path() / "portlist-missing" / "nothing";
    EXPECT_TRUE(listSerialPorts({nowhere.string(), nowhere.string(), nowhere.string()}).empty());

    FakeSystem system;
    system.tty("ttyUSB0", "../../../../bus/usb-serial/drivers/ftdi_sio");
    auto sources = system.sources();
    sources.runtimeSerialDir = nowhere.string();
    EXPECT_EQ(listSerialPorts(sources), std::vector<std::string>{system.dev("ttyUSB0")});
}

} // namespace
