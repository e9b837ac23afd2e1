// SPDX-License-Identifier: GPL-3.0-or-later
#include "EditCost.h"

#include "AnswerText.h"
#include "ProcessFigures.h"
#include "StreamPattern.h"

#include <cstdio>
#include <string>

namespace {

constexpr int kRepeats = 20000;

// Microseconds per call of `operation`, over kRepeats calls.
template <typename Operation> double microsecondsEach(Operation operation) {
    // Wall time over all kRepeats calls, divided by the count. For example, 0.04 s over 20000
    // calls gives 2 µs each.
    const double began = wallSeconds();
    for (int i = 0; i < kRepeats; ++i)
        operation(i);
    return (wallSeconds() - began) * 1e6 / kRepeats;
}

} // namespace

void printEditCost(const std::vector<std::size_t>& megabytes) {
    std::printf("\nEdits in the answer box's text, microseconds each (typing a character and "
                "Backspace; a line looked up by offset and by number)\n");
    std::printf("%-26s %12s %12s %12s %12s %12s\n", "", "fill MB/s", "end: type", "end: back",
                "middle: type", "lookups");
    // Three copies of the pattern are cut to 110 bytes, the paced stream's chunk size.
    std::string entry(kStreamPattern);
    entry += kStreamPattern;
    entry += kStreamPattern;
    entry.resize(110);
    for (const std::size_t size : megabytes) {
        AnswerText text;
        const double began = wallSeconds();
        // Appends until the text reaches at least `size` MB.
        while (text.size() < (size << 20))
            text.appendEntry(entry);
        const double fillRate = static_cast<double>(size) / (wallSeconds() - began);
        // Each of the 20000 inserts lengthens the text, and the next step's removals take it back.
        const double typeAtEnd = microsecondsEach([&](int) { text.insert(text.size(), u"x"); });
        const double backAtEnd = microsecondsEach([&](int) { text.remove(text.size() - 1, 1); });
        // A fixed middle offset, so every insert lands at the same place while the text grows.
        const AnswerText::Offset middle = text.size() / 2;
        const double typeInMiddle = microsecondsEach([&](int) { text.insert(middle, u"y"); });
        AnswerText::Offset sum = 0;
        const double lookups = microsecondsEach([&](int i) {
            const AnswerText::Offset offset =
                (static_cast<AnswerText::Offset>(i) * 7919 * 1031) % text.size();
            sum += text.lineStart(text.lineAt(offset));
        });
        // The sum feeds the output, so the lookups' results are used.
        std::printf("%-26s %12.0f %12.3f %12.3f %12.3f %12.3f%s\n",
                    (std::to_string(size) + " MB").c_str(), fillRate, typeAtEnd, backAtEnd,
                    typeInMiddle, lookups, sum == 0 ? " " : "");
    }
}
