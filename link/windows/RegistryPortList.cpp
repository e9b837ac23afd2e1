// SPDX-License-Identifier: GPL-3.0-or-later
#include "RegistryPortList.h"

#include "WideText.h"

#include <algorithm>
#include <utility>

namespace {

class OpenKey {
public:
    OpenKey(HKEY root, const std::wstring& subKey) {
        if (RegOpenKeyExW(root, subKey.c_str(), 0, KEY_QUERY_VALUE, &m_key) != ERROR_SUCCESS)
            m_key = nullptr;
    }
    ~OpenKey() {
        if (m_key)
            RegCloseKey(m_key);
    }
    OpenKey(const OpenKey&) = delete;
    OpenKey& operator=(const OpenKey&) = delete;

    HKEY get() const { return m_key; }

private:
    HKEY m_key = nullptr;
};

// The value's data as text: registry strings need not end in a NUL, and may hold
// one before their end.
std::wstring stringData(const std::wstring& bytesAsWide, DWORD dataSize) {
    std::wstring text = bytesAsWide.substr(0, dataSize / sizeof(wchar_t));
    if (const std::size_t nul = text.find(L'\0'); nul != std::wstring::npos)
        text.resize(nul);
    return text;
}

// Calls `visit(valueName, port)` for every string value naming a port.
template <typename Visit> void forEachPort(HKEY key, Visit visit) {
    DWORD valueCount = 0;
    DWORD longestName = 0;
    DWORD longestData = 0;
    if (RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &valueCount,
                         &longestName, &longestData, nullptr, nullptr) != ERROR_SUCCESS)
        return;
    std::wstring name(longestName + 1, L'\0');
    std::wstring data(longestData / sizeof(wchar_t) + 1, L'\0');
    for (DWORD index = 0; index < valueCount; ++index) {
        DWORD nameSize = static_cast<DWORD>(name.size());
        DWORD type = 0;
        DWORD dataSize = static_cast<DWORD>(data.size() * sizeof(wchar_t));
        const LSTATUS status = RegEnumValueW(key, index, name.data(), &nameSize, nullptr, &type,
                                             reinterpret_cast<BYTE*>(data.data()), &dataSize);
        // A value that grew or went since the count was taken is left out.
        if (status != ERROR_SUCCESS || type != REG_SZ)
            continue;
        const std::wstring port = stringData(data, dataSize);
        if (!port.empty())
            visit(name.substr(0, nameSize), port);
    }
}

} // namespace

std::vector<PortDescription> describeRegistryPorts(HKEY root, const std::wstring& subKey) {
    std::vector<PortDescription> ports;
    try {
        const OpenKey key(root, subKey);
        if (key.get())
            forEachPort(key.get(), [&](const std::wstring& device, const std::wstring& port) {
                ports.push_back({fromWide(port), {{"device", fromWide(device)}}});
            });
    } catch (const std::exception&) {
        // Allocation failures: the ports found so far stand.
    }
    // In the list's own order; ports of the same name in the registry's.
    std::stable_sort(ports.begin(), ports.end(),
                     [](const auto& a, const auto& b) { return portNameBefore(a.port, b.port); });
    return ports;
}

std::vector<std::string> listRegistryPorts(HKEY root, const std::wstring& subKey) {
    std::vector<std::string> names;
    try {
        std::vector<PortDescription> ports = describeRegistryPorts(root, subKey);
        names.reserve(ports.size());
        for (PortDescription& port : ports)
            names.push_back(std::move(port.port));
    } catch (const std::exception&) {
        // Allocation failures: no list rather than a part of one.
        names.clear();
    }
    return names;
}

namespace {
std::string asciiLower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}
} // namespace

bool isBluetoothPortOf(const std::vector<PortDescription>& ports, const std::string& port) {
    const std::string name = asciiLower(port.starts_with("\\\\.\\") ? port.substr(4) : port);
    for (const PortDescription& each : ports) {
        if (asciiLower(each.port) != name)
            continue;
        for (const PortDetail& detail : each.details)
            if (detail.label == "device" &&
                asciiLower(detail.value).starts_with("\\device\\bthmodem"))
                return true;
    }
    return false;
}

std::vector<std::string> listSerialPorts() {
    return listRegistryPorts(HKEY_LOCAL_MACHINE, serialDeviceMapKey);
}
