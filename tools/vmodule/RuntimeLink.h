// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

// A symbolic link <folder>/<name> -> a device, by which a virtual port shows up in
// the port list. Removed on destruction, but only while it still leads to our device,
// so a newer registration under the same name is left alone.
class RuntimeLink {
public:
    // A name is one plain path component: not empty, no '/', no "..", not ".".
    static bool isValidName(std::string_view name);

    RuntimeLink() = default;
    // Creates the folder when missing (private to the user) and the link, replacing a
    // stale link of that name. Throws std::invalid_argument for a bad name and
    // std::system_error when the folder or link can't be made.
    RuntimeLink(const std::string& folder, const std::string& name, const std::string& target);
    ~RuntimeLink();
    RuntimeLink(RuntimeLink&& other) noexcept;
    RuntimeLink& operator=(RuntimeLink&& other) noexcept;
    RuntimeLink(const RuntimeLink&) = delete;
    RuntimeLink& operator=(const RuntimeLink&) = delete;

    const std::string& path() const { return m_path; } // empty when none
    void remove();

private:
    std::string m_path;
    std::string m_target;
};

// mkdir -p with mode 0700 for every folder it creates; the last one must end up a
// real folder owned by this user. Throws std::system_error.
void makePrivateFolder(const std::string& folder);
