// SPDX-License-Identifier: GPL-3.0-or-later
#include "FuzzInput.h"
#include "LineText.h"

#include <string_view>

// Model: code unit u goes out as u % 256; byte b comes back as the character b.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::u16string text = lineBytesToText(bytes);
    FUZZ_CHECK(text.size() == size);
    for (std::size_t i = 0; i < size; ++i)
        FUZZ_CHECK(text[i] == data[i]);
    FUZZ_CHECK(textToLineBytes(text) == bytes);

    const std::u16string units = fuzzInputAsText(data, size);
    const std::string sent = textToLineBytes(units);
    FUZZ_CHECK(sent.size() == units.size());
    for (std::size_t i = 0; i < units.size(); ++i)
        FUZZ_CHECK(static_cast<unsigned char>(sent[i]) == units[i] % 256);
    return 0;
}
