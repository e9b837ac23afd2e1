// SPDX-License-Identifier: GPL-3.0-or-later
// The receive path's last step: the fuzzer's bytes as a received chunk, turned
// into text and handed to the answer box's receive side over a text box as the
// window's, checked against a model of what the box must then hold.
#include "AnswerBox.h"
#include "FuzzInput.h"
#include "LineText.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QTextBlock>

#include <string_view>
#include <vector>

namespace {

// The model: the chunk's bytes in order, each the character of its code; CR LF,
// a lone CR and a lone LF each end a line; a chunk never continues a line of the
// chunk before it.
std::vector<std::u16string> modelLines(std::string_view bytes) {
    std::vector<std::u16string> lines(1);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (byte == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
            lines.emplace_back();
            ++i;
        } else if (byte == '\r' || byte == '\n') {
            lines.emplace_back();
        } else {
            lines.back().push_back(static_cast<char16_t>(byte));
        }
    }
    return lines;
}

std::vector<std::u16string> boxLines(const QPlainTextEdit& box) {
    std::vector<std::u16string> lines;
    for (QTextBlock block = box.document()->begin(); block.isValid(); block = block.next())
        lines.push_back(block.text().toStdU16String());
    return lines;
}

QPlainTextEdit* theBox = nullptr;
AnswerBox* theAnswers = nullptr;

} // namespace

// Fontconfig keeps a few blocks of its own for good once it has loaded the fonts;
// they are not ours and not per input. The name is the one LeakSanitizer looks up.
// NOLINTNEXTLINE(bugprone-reserved-identifier)
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Both live for the whole run.
    new QApplication(*argc, *argv);
    theBox = new QPlainTextEdit;
    theBox->resize(347, 91); // the answer box's size, so long lines wrap as there
    theAnswers = new AnswerBox(*theBox);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The port raises no receive event without bytes.
    if (size == 0)
        return 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    theBox->clear();
    // The same chunk three times, as when a module repeats its answer: each must
    // start an entry of its own whatever the one before ended with. The first goes
    // in alone; the two after it go in together, in one edit, as a frame's batch.
    const QString chunk = QString::fromStdU16String(lineBytesToText(bytes));
    theAnswers->append(chunk);
    theAnswers->flush();
    for (int i = 0; i < 2; ++i)
        theAnswers->append(chunk);
    theAnswers->flush();

    const std::vector<std::u16string> once = modelLines(bytes);
    std::vector<std::u16string> expected;
    for (int i = 0; i < 3; ++i)
        expected.insert(expected.end(), once.begin(), once.end());
    FUZZ_CHECK(boxLines(*theBox) == expected);
    return 0;
}
