// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "UsbChip.h"

#include <string>

// A USB gadget in configfs (/sys/kernel/config/usb_gadget/NAME) that shows the
// chip's ids and strings and has one configuration with one FunctionFS function,
// ffs.NAME, mounted at a folder of its own. The destructor unbinds it, unmounts
// the function and removes everything it made; the function's files must be closed
// by then.
class ConfigfsGadget {
public:
    ConfigfsGadget(const std::string& name, const ChipIdentity& chip, const std::string& serial,
                   const std::string& udc);
    ~ConfigfsGadget();
    ConfigfsGadget(const ConfigfsGadget&) = delete;
    ConfigfsGadget& operator=(const ConfigfsGadget&) = delete;

    // Where ep0 and the endpoint files are.
    const std::string& functionFsPath() const { return m_mountPoint; }

    // Binds to the UDC, which plugs the device into the host's bus; unbind pulls it.
    void bind();
    void unbind();
    bool bound() const { return m_bound; }

private:
    void removeAll() noexcept;

    std::string m_gadget;
    std::string m_udc;
    std::string m_function;
    std::string m_mountPoint;
    bool m_mounted = false;
    bool m_bound = false;
};
