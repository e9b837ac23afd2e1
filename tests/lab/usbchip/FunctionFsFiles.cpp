// SPDX-License-Identifier: GPL-3.0-or-later
#include "FunctionFsFiles.h"

#include "FunctionFsDescriptors.h"
#include "SystemError.h"

#include <fcntl.h>
#include <unistd.h>

namespace {

// The whole blob must go in one write. A short but non-negative count leaves errno unset, so EIO
// is set for throwErrno to report.
void writeAll(int fd, const std::string& bytes, const char* what) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written != static_cast<ssize_t>(bytes.size())) {
        if (written >= 0)
            errno = EIO;
        throwErrno(what);
    }
}

} // namespace

FunctionFsFiles::FunctionFsFiles(const std::string& mountPoint, const ChipIdentity& chip)
    : m_endpoints(chip.endpoints) {
    // ep0 must be opened first, and the descriptors must be written before the strings; only after
    // both can the epN files below be opened.
    m_control = ::open((mountPoint + "/ep0").c_str(), O_RDWR | O_CLOEXEC);
    if (m_control < 0)
        throwErrno("open " + mountPoint + "/ep0");
    try {
        writeAll(m_control, functionFsDescriptors(chip), "write the descriptors");
        writeAll(m_control, functionFsStrings(), "write the strings");
        // Non-blocking: a transfer started before the host enabled the endpoint
        // fails at once instead of waiting in the kernel for the host.
        for (std::size_t i = 0; i < m_endpoints.size(); ++i) {
            // File i + 1 belongs to m_endpoints[i], so m_files keeps the same indices as
            // m_endpoints, and endpoint() relies on that.
            const std::string path = mountPoint + "/ep" + std::to_string(i + 1);
            const int fd = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
            if (fd < 0)
                throwErrno("open " + path);
            m_files.push_back(fd);
        }
    } catch (...) {
        // A constructor that throws never runs the destructor, so the endpoint files opened so far
        // and ep0 are closed here before rethrowing.
        for (int fd : m_files)
            ::close(fd);
        ::close(m_control);
        throw;
    }
}

FunctionFsFiles::~FunctionFsFiles() {
    for (int fd : m_files)
        ::close(fd);
    ::close(m_control);
}

// Returns the first match; index i is valid in m_files because both vectors were filled in the
// same order.
int FunctionFsFiles::endpoint(ChipEndpoint::Kind kind) const {
    for (std::size_t i = 0; i < m_endpoints.size(); ++i)
        if (m_endpoints[i].kind == kind)
            return m_files[i];
    return -1;
}

std::uint16_t FunctionFsFiles::maxPacketSize(ChipEndpoint::Kind kind) const {
    for (const ChipEndpoint& endpoint : m_endpoints)
        if (endpoint.kind == kind)
            return endpoint.maxPacketSize;
    // 0 means the chip has no endpoint of that kind.
    return 0;
}
