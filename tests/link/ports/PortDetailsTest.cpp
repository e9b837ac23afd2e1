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

// Two bound Bluetooth ports as the kernel shows them: each tty's device number, its
// far end's address and RFCOMM channel; the driver table that says whose numbers
// they are; rfcomm0's link up (its `device` then is the radio connection, which has
// no driver), and a link registered to rfcomm1.
class FakeBluetooth : public ::testing::Test {
protected:
    FakeBluetooth() {
        fs::create_directories(root / "proc/tty");
        write(root / "proc/tty/drivers",
              "/dev/tty             /dev/tty        5       0 system:/dev/tty\n"
              "rfcomm               /dev/rfcomm   216 0-255 serial\n"
              "usbserial            /dev/ttyUSB   188 0-511 serial\n"
              "serial               /dev/ttyS       4 64-95 serial");
        tty("rfcomm0", "216:0", "00:aa:01:01:00:01", "1");
        tty("rfcomm1", "216:1", "00:aa:01:02:00:01", "3");
        tty("ttyUSB0", "188:0", "", "");
        tty("ttyS5", "4:69", "", "");
        fs::create_directories(root / "sys/devices/virtual/bluetooth/hci0/hci0:42");
        fs::create_symlink(root / "sys/devices/virtual/bluetooth/hci0/hci0:42",
                           root / "sys/class/tty/rfcomm0/device");
        fs::create_symlink(root / "dev/rfcomm1", root / "bench");
    }
    ~FakeBluetooth() override { fs::remove_all(root); }

    void tty(const std::string& name, const std::string& number, const std::string& address,
             const std::string& channel) {
        const fs::path folder = root / "sys/class/tty" / name;
        fs::create_directories(folder);
        write(folder / "dev", number);
        if (!address.empty()) {
            write(folder / "address", address);
            write(folder / "channel", channel);
        }
        fs::create_directories(root / "dev");
        write(root / "dev" / name, "");
    }

    PortDetailSources sources() const {
        return {(root / "sys/class/tty").string(), (root / "dev/serial/by-id").string(),
                (root / "proc/tty/drivers").string()};
    }

    const fs::path root = fs::temp_directory_path() / ("port-bt-" + std::to_string(getpid()));
};

TEST_F(FakeBluetooth, ABoundPortShowsItsModulesAddressAndChannelLinkUpOrDown) {
    EXPECT_EQ(describePosixPort((root / "dev/rfcomm0").string(), sources()),
              (std::vector<PortDetail>{
                  {"driver", "rfcomm"}, {"address", "00:aa:01:01:00:01"}, {"channel", "1"}}));
    EXPECT_EQ(describePosixPort((root / "bench").string(), sources()),
              (std::vector<PortDetail>{{"target", (root / "dev/rfcomm1").string()},
                                       {"driver", "rfcomm"},
                                       {"address", "00:aa:01:02:00:01"},
                                       {"channel", "3"}}));
}

TEST_F(FakeBluetooth, ABluetoothLinkIsKnownByItsDriversNumbersNotByItsName) {
    const struct {
        const char* port;
        bool bluetooth;
    } cases[] = {{"dev/rfcomm0", true},  {"dev/rfcomm1", true}, {"bench", true},
                 {"dev/ttyUSB0", false}, {"dev/ttyS5", false},  {"dev/rfcomm7", false}};
    for (const auto& each : cases)
        EXPECT_EQ(isPosixBluetoothLink((root / each.port).string(), sources()), each.bluetooth)
            << each.port;
    // Without the driver table nothing is taken for a Bluetooth link.
    PortDetailSources noTable = sources();
    noTable.ttyDrivers = (root / "proc/none").string();
    EXPECT_FALSE(isPosixBluetoothLink((root / "dev/rfcomm0").string(), noTable));
}

} // namespace
