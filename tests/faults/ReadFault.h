// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <string>

// A read failure the kernel can't be made to give on a pseudo-terminal: a read of
// the device that fails with EIO after earlier reads got bytes. While it lives, the
// one descriptor this process holds on `device` hands out at most `deliverFirst`
// more bytes in all (later reads get only what is left of them) and every read
// after that fails with EIO. Other descriptors read as always.
//
// It works by taking the place of read(2) in the test program, which is why it is
// only linked into the fault tests.
class ReadFault {
public:
    ReadFault(const std::string& device, std::size_t deliverFirst);
    ~ReadFault();
    ReadFault(const ReadFault&) = delete;
    ReadFault& operator=(const ReadFault&) = delete;

    // Reads of the device that failed so far.
    int failedReads() const;
};
