// SPDX-License-Identifier: GPL-3.0-or-later
#include "RegistryPortList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

// A private key under the user's hive, made for the test and removed after.
class TestKey {
public:
    // The key path carries the process id, so test processes running side by side each get a key
    // of their own. REG_OPTION_VOLATILE keeps the key in memory only, so it does not outlive a
    // restart even if the destructor never runs.
    TestKey()
        : m_path(L"Software\\QuenloTests\\SERIALCOMM-" + std::to_wstring(GetCurrentProcessId())) {
        RegCreateKeyExW(HKEY_CURRENT_USER, m_path.c_str(), 0, nullptr, REG_OPTION_VOLATILE,
                        KEY_ALL_ACCESS, nullptr, &m_key, nullptr);
    }
    // The handle is closed before RegDeleteTreeW removes the key together with everything under
    // it.
    ~TestKey() {
        RegCloseKey(m_key);
        RegDeleteTreeW(HKEY_CURRENT_USER, m_path.c_str());
    }
    // The size counts the terminating NUL: "COM2" is 5 wchar_t, so 10 bytes are stored.
    void set(const std::wstring& name, const std::wstring& port) {
        set(name, REG_SZ, port.data(), (port.size() + 1) * sizeof(wchar_t));
    }
    // Raw form, for values of another type or strings stored without their NUL. On failure,
    // ASSERT_EQ returns from this helper only; the calling test goes on.
    void set(const std::wstring& name, DWORD type, const void* data, std::size_t size) {
        ASSERT_EQ(RegSetValueExW(m_key, name.c_str(), 0, type, static_cast<const BYTE*>(data),
                                 static_cast<DWORD>(size)),
                  ERROR_SUCCESS);
    }
    const std::wstring& path() const { return m_path; }

private:
    std::wstring m_path;
    HKEY m_key = nullptr;
};

// Only string values count: the REG_DWORD is left out and the NUL-less "COM3" is kept. Sorting
// ignores case and compares character by character, not by number, so "com1" comes before "COM10"
// and "COM10" before "COM2".
TEST(RegistryPortList, StringValuesSortedWithoutRegardToCase) {
    TestKey key;
    key.set(L"\\Device\\Serial1", L"COM2");
    key.set(L"\\Device\\VCP0", L"COM10");
    key.set(L"\\Device\\Serial0", L"com1");
    key.set(L"\\Device\\BthModem0", L"COM5");
    const DWORD number = 7;
    key.set(L"\\Device\\NotAPort", REG_DWORD, &number, sizeof number);
    // Stored without its terminating NUL, as some drivers write it.
    const std::wstring bare = L"COM3";
    // 4 wchar_t, so 8 bytes with no NUL.
    key.set(L"\\Device\\Bare", REG_SZ, bare.data(), bare.size() * sizeof(wchar_t));
    EXPECT_EQ(listRegistryPorts(HKEY_CURRENT_USER, key.path()),
              (std::vector<std::string>{"com1", "COM10", "COM2", "COM3", "COM5"}));
}

// A key that does not exist and a null root handle both give an empty list rather than an error.
TEST(RegistryPortList, MissingOrUnreadableKeyGivesAnEmptyList) {
    EXPECT_TRUE(
        listRegistryPorts(HKEY_CURRENT_USER, L"Software\\QuenloTests\\Nothing\\Here").empty());
    EXPECT_TRUE(listRegistryPorts(nullptr, L"HARDWARE").empty());
}

// Writes a value into the machine-wide serial device map. Without the rights to write there, the
// test is skipped.
TEST(RegistryPortList, TheSystemsListIsTheSerialDeviceMap) {
    HKEY map = nullptr;
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, serialDeviceMapKey, 0, nullptr, REG_OPTION_VOLATILE,
                        KEY_SET_VALUE, nullptr, &map, nullptr) != ERROR_SUCCESS)
        GTEST_SKIP() << "the serial device map can't be written here (needs an administrator)";
    const std::wstring name = L"\\Device\\QuenloTest" + std::to_wstring(GetCurrentProcessId());
    const std::wstring port = L"COM77";
    RegSetValueExW(map, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(port.c_str()),
                   static_cast<DWORD>((port.size() + 1) * sizeof(wchar_t)));
    const std::vector<std::string> ports = listSerialPorts();
    // The value is removed before any expectation runs, so a failing check does not leave COM77 in
    // the machine's map.
    RegDeleteValueW(map, name.c_str());
    RegCloseKey(map);

    EXPECT_NE(std::find(ports.begin(), ports.end(), "COM77"), ports.end());
    // The list must already be in the order that sortPortNames gives.
    std::vector<std::string> sorted = ports;
    sortPortNames(sorted);
    EXPECT_EQ(ports, sorted);
}

} // namespace
