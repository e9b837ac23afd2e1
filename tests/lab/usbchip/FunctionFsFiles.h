// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "UsbChip.h"

#include <string>
#include <vector>

// The files of a mounted FunctionFS function: ep0, where the descriptors go in and
// the host's control requests and the function's events come out, and one file per
// endpoint (ep1, ep2, ... in the order of the descriptors), which exist only once
// the descriptors and strings are in.
class FunctionFsFiles {
public:
    FunctionFsFiles(const std::string& mountPoint, const ChipIdentity& chip); // throws
    ~FunctionFsFiles();
    FunctionFsFiles(const FunctionFsFiles&) = delete;
    FunctionFsFiles& operator=(const FunctionFsFiles&) = delete;

    int control() const { return m_control; }
    // The file of the chip's first endpoint of `kind`; -1 when it has none.
    int endpoint(ChipEndpoint::Kind kind) const;
    std::uint16_t maxPacketSize(ChipEndpoint::Kind kind) const;

private:
    int m_control = -1;
    std::vector<ChipEndpoint> m_endpoints;
    std::vector<int> m_files;
};
