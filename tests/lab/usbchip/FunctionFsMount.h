// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ConfigfsGadget.h"

#include <string>

// A FunctionFS function `ffs.NAME` added to a gadget and mounted at a folder of its
// own, where ep0 and the endpoint files appear. The destructor unmounts it; the
// function's files must be closed by then, and the gadget unbound.
class FunctionFsMount {
public:
    FunctionFsMount(ConfigfsGadget& gadget, const std::string& name); // throws
    ~FunctionFsMount();
    FunctionFsMount(const FunctionFsMount&) = delete;
    FunctionFsMount& operator=(const FunctionFsMount&) = delete;

    const std::string& path() const { return m_mountPoint; }

private:
    std::string m_mountPoint;
};
