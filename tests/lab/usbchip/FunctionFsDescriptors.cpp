// SPDX-License-Identifier: GPL-3.0-or-later
#include "FunctionFsDescriptors.h"

#include <cstdint>

#include <linux/usb/ch9.h>
#include <linux/usb/functionfs.h>

namespace {

// Appends `value` lowest byte first, so 0x12345678 goes out as 78 56 34 12, which is how
// FunctionFS reads the header's 32-bit fields.
void putLittleEndian32(std::string& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>(value >> (8 * i)));
}
// Overwrites four bytes that are already in `out` at offset `at`, lowest first; operator[] does
// not grow the string, so the caller must have appended them earlier.
void putLittleEndian32At(std::string& out, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        out[at + static_cast<std::size_t>(i)] = static_cast<char>(value >> (8 * i));
}

} // namespace

std::string functionFsDescriptors(const ChipIdentity& chip) {
    std::string out;
    putLittleEndian32(out, FUNCTIONFS_DESCRIPTORS_MAGIC_V2);
    putLittleEndian32(out, 0); // length, filled in below
    putLittleEndian32(out, FUNCTIONFS_HAS_FS_DESC | FUNCTIONFS_ALL_CTRL_RECIP);
    // The count covers the interface descriptor plus one per endpoint, so a chip with three
    // endpoints gives 4.
    putLittleEndian32(out, static_cast<std::uint32_t>(1 + chip.endpoints.size()));

    // A vendor-specific interface, as the chips have.
    const std::uint8_t interface[USB_DT_INTERFACE_SIZE] = {
        USB_DT_INTERFACE_SIZE,
        USB_DT_INTERFACE,
        0,
        0,
        static_cast<std::uint8_t>(chip.endpoints.size()),
        USB_CLASS_VENDOR_SPEC,
        0,
        0,
        0};
    out.append(reinterpret_cast<const char*>(interface), sizeof interface);

    // Endpoint addresses count from 1 in the order of chip.endpoints, which is the same order in
    // which FunctionFsFiles opens ep1, ep2 and so on.
    std::uint8_t number = 1;
    for (const ChipEndpoint& endpoint : chip.endpoints) {
        // Every kind except BulkOut points to the host, so InterruptIn is an IN endpoint as well.
        const bool in = endpoint.kind != ChipEndpoint::Kind::BulkOut;
        const bool interrupt = endpoint.kind == ChipEndpoint::Kind::InterruptIn;
        const std::uint8_t descriptor[USB_DT_ENDPOINT_SIZE] = {
            USB_DT_ENDPOINT_SIZE,
            USB_DT_ENDPOINT,
            static_cast<std::uint8_t>(number++ | (in ? USB_DIR_IN : USB_DIR_OUT)),
            static_cast<std::uint8_t>(interrupt ? USB_ENDPOINT_XFER_INT : USB_ENDPOINT_XFER_BULK),
            static_cast<std::uint8_t>(endpoint.maxPacketSize & 0xff),
            static_cast<std::uint8_t>(endpoint.maxPacketSize >> 8),
            static_cast<std::uint8_t>(interrupt ? 1 : 0)}; // polled every frame
        out.append(reinterpret_cast<const char*>(descriptor), sizeof descriptor);
    }
    // Only now is the total size known, and it replaces the zero at offset 4. With three endpoints
    // that is 16 + 9 + 3 × 7 = 46 bytes.
    putLittleEndian32At(out, 4, static_cast<std::uint32_t>(out.size()));
    return out;
}

// The string table is the 16-byte header alone: its length field is its own size, and the string
// and language counts are both zero.
std::string functionFsStrings() {
    std::string out;
    putLittleEndian32(out, FUNCTIONFS_STRINGS_MAGIC);
    putLittleEndian32(out, 16); // the header alone
    putLittleEndian32(out, 0);  // no strings
    putLittleEndian32(out, 0);  // in no language
    return out;
}
