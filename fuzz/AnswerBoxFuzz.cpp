// SPDX-License-Identifier: GPL-3.0-or-later
// The answer box's text under what reaches it: received chunks and a user's edits,
// read from the fuzzer's bytes as a list of steps, then checked against a plain
// string holding the same text: every character, every line, and the line of every
// offset. The first byte picks the page size, so small inputs cut and join pages.
#include "AnswerText.h"
#include "FuzzInput.h"
#include "PlainAnswerText.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace {

class Steps {
public:
    Steps(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}

    bool done() const { return m_at >= m_size; }
    std::uint8_t byte() { return m_at < m_size ? m_data[m_at++] : 0; }
    std::size_t number() { return byte() | (static_cast<std::size_t>(byte()) << 8); }
    // Up to `count` bytes, as many as are left.
    std::string_view bytes(std::size_t count) {
        const std::size_t taken = std::min(count, m_size - std::min(m_at, m_size));
        const std::string_view result(reinterpret_cast<const char*>(m_data) + m_at, taken);
        m_at += taken;
        return result;
    }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_at = 0;
};

void checkSame(const AnswerText& text, const PlainAnswerText& model) {
    const std::u16string& plain = model.text();
    FUZZ_CHECK(text.size() == plain.size());
    FUZZ_CHECK(text.text(0, text.size()) == plain);
    const std::vector<std::size_t> starts = model.lineStarts();
    FUZZ_CHECK(text.lineCount() == starts.size());
    for (std::size_t line = 0; line < starts.size(); ++line) {
        const std::size_t end = line + 1 < starts.size() ? starts[line + 1] - 1 : plain.size();
        FUZZ_CHECK(text.lineStart(line) == starts[line]);
        FUZZ_CHECK(text.lineLength(line) == end - starts[line]);
        FUZZ_CHECK(text.lineText(line) == plain.substr(starts[line], end - starts[line]));
        for (std::size_t offset = starts[line]; offset <= end; ++offset)
            FUZZ_CHECK(text.lineAt(offset) == line);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Steps steps(data, size);
    AnswerText text(1 + steps.byte() % 64);
    PlainAnswerText model;
    while (!steps.done()) {
        const std::uint8_t step = steps.byte();
        const std::size_t at = steps.number() % (model.text().size() + 2);
        const std::size_t length = steps.byte();
        switch (step % 4) {
        case 0:
        case 1: { // a received chunk, also an empty one
            const std::string_view chunk = steps.bytes(length);
            text.appendEntry(chunk);
            model.appendEntry(chunk);
            break;
        }
        case 2: { // typed or pasted text, two bytes a character
            const std::string_view units = steps.bytes(2 * length);
            const std::u16string typed =
                fuzzInputAsText(reinterpret_cast<const std::uint8_t*>(units.data()), units.size());
            text.insert(at, typed);
            model.insert(at, typed);
            break;
        }
        default:
            text.remove(at, length);
            model.remove(at, length);
            break;
        }
    }
    checkSame(text, model);
    return 0;
}
