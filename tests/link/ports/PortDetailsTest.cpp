// SPDX-License-Identifier: GPL-3.0-or-later
#include "PosixPortDetails.h"

#include <gtest/gtest.h>

#include <fstream>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

void write(const fs::path& file, const std::string& line) {
    std::ofstream(file) << line << "\n";
}

// A USB adapter's tty as sysfs shows it (the tty's device is the USB interface,
// the vendor and product sit on the USB device above it), its /dev node, its
// /dev/serial/by-id link, and a link registered by a virtual module.
class FakeAdapter : public ::testing::Test {
protected:
    FakeAdapter() {
        const fs::path usb = root / "sys/devices/pci0000:00/usb1/1-2";
        const fs::path interface = usb / "1-2:1.0";
        fs::create_directories(interface / "ttyUSB0");
        fs::create_directories(root / "sys/bus/usb-serial/drivers/ftdi_sio");
        fs::create_symlink(root / "sys/bus/usb-serial/drivers/ftdi_sio", interface / "driver");
        write(usb / "idVendor", "0403");
        write(usb / "idProduct", "6001");
        write(usb / "serial", "A10K3XYZ");
        write(usb / "product", "FT232R USB UART");
        fs::create_directories(root / "sys/class/tty/ttyUSB0");
        fs::create_symlink(interface, root / "sys/class/tty/ttyUSB0/device");
        fs::create_directories(root / "dev/serial/by-id");
        write(root / "dev/ttyUSB0", "");
        fs::create_symlink(root / "dev/ttyUSB0", root / byId);
        write(root / "dev/ttyS4", ""); // a port sysfs knows nothing about
        fs::create_symlink(root / "dev/ttyUSB0", root / "bench");
    }
    ~FakeAdapter() override { fs::remove_all(root); }

    std::vector<PortDetail> describe(const fs::path& port) const {
        return describePosixPort(port.string(), {(root / "sys/class/tty").string(),
                                                 (root / "dev/serial/by-id").string()});
    }

    const fs::path root = fs::temp_directory_path() / ("port-details-" + std::to_string(getpid()));
    const std::string byId = "dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A10K3XYZ-if00-port0";
};

TEST_F(FakeAdapter, NamesDriverUsbIdSerialProductAndByIdName) {
    const std::vector<PortDetail> expected{{"driver", "ftdi_sio"},
                                           {"usb", "0403:6001"},
                                           {"serial", "A10K3XYZ"},
                                           {"product", "FT232R USB UART"},
                                           {"by-id", (root / byId).string()}};
    EXPECT_EQ(describe(root / "dev/ttyUSB0"), expected);
    // A link to the port: where it leads, then the same.
    std::vector<PortDetail> throughLink{{"target", (root / "dev/ttyUSB0").string()}};
    throughLink.insert(throughLink.end(), expected.begin(), expected.end());
    EXPECT_EQ(describe(root / "bench"), throughLink);
}

TEST_F(FakeAdapter, APortWithoutSysfsOrThatIsGoneHasNoDetails) {
    EXPECT_TRUE(describe(root / "dev/ttyS4").empty());
    EXPECT_TRUE(describe(root / "dev/ttyUSB9").empty());
}

} // namespace
