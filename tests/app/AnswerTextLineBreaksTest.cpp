// SPDX-License-Identifier: GPL-3.0-or-later
// The answer box's text takes received chunks and typed text into the same lines
// as the QPlainTextEdit box it replaces did: each chunk is one entry, CR LF, CR and
// LF break lines, and nothing else is changed. The reference is a real
// QPlainTextEdit fed as that box was fed, a chunk at a time and a frame's chunks
// in one insert.
#include "AnswerText.h"
#include "PlainTextAnswers.h"

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Chunks = std::vector<std::string>;

QStringList boxLines(const QPlainTextEdit& box) {
    QStringList lines;
    for (QTextBlock block = box.document()->begin(); block.isValid(); block = block.next())
        lines << block.text();
    return lines;
}

QStringList textLines(const AnswerText& text) {
    QStringList lines;
    for (std::uint64_t line = 0; line < text.lineCount(); ++line)
        lines << QString::fromStdU16String(text.lineText(line));
    return lines;
}

void insertAtEnd(QPlainTextEdit& box, const QString& text) {
    QTextCursor end(box.document());
    end.movePosition(QTextCursor::End);
    end.insertText(text);
}

// One insert per chunk, as a reply after a quiet spell went in.
void feedOneByOne(QPlainTextEdit& box, const Chunks& chunks) {
    for (const std::string& chunk : chunks)
        insertAtEnd(box, oneInsertForChunks(*box.document(), {chunk}));
}

// All chunks in one insert, as a frame's batch went in.
void feedAsOneBatch(QPlainTextEdit& box, const Chunks& chunks) {
    insertAtEnd(box, oneInsertForChunks(*box.document(), chunks));
}

struct BreakCase {
    const char* name;
    Chunks chunks;
};

const BreakCase kBreakCases[] = {
    {"a reply with CR LF", {"OK\r\n"}},
    {"each kind of break", {"a\r\nb\rc\nd"}},
    {"breaks in a row", {"\r\r\n\n\n\r"}},
    {"LF CR is two breaks", {"a\n\rb"}},
    {"CR LF split across chunks", {"a\r", "\nb"}},
    {"a chunk of one break each", {"\r", "\n", "\r\n"}},
    {"empty chunks first", {"", "", "OK"}},
    {"empty chunks between and after", {"OK", "", "OK", ""}},
    {"only empty chunks", {"", ""}},
    {"NUL, controls and Latin-1 kept",
     {std::string(1, '\0') + "\x01\x0b\x0c\x1b[0m\x7f", "\x85\xa0\xe9\xff", "\xe2\x80\xa9"}},
    {"replies one after another", {"OK", "OKsetname", "OK+Baud=4"}},
};

TEST(AnswerTextLineBreaksTest, ReceivedChunksMakeTheLinesAndTextTheQPlainTextEditBoxShowed) {
    for (const BreakCase& breakCase : kBreakCases) {
        SCOPED_TRACE(breakCase.name);
        AnswerText text;
        for (const std::string& chunk : breakCase.chunks)
            text.appendEntry(chunk);
        QPlainTextEdit oneByOne;
        feedOneByOne(oneByOne, breakCase.chunks);
        QPlainTextEdit batched;
        feedAsOneBatch(batched, breakCase.chunks);

        EXPECT_EQ(textLines(text), boxLines(oneByOne));
        EXPECT_EQ(boxLines(batched), boxLines(oneByOne));
        QString shown = oneByOne.document()->toRawText();
        shown.replace(QChar::ParagraphSeparator, u'\n');
        EXPECT_EQ(QString::fromStdU16String(text.text(0, text.size())), shown);
        EXPECT_EQ(text.size(), static_cast<AnswerText::Offset>(shown.size()));
    }
}

TEST(AnswerTextLineBreaksTest, AChunkIntoATextEmptiedByTheUserTakesTheFirstLine) {
    AnswerText text;
    text.appendEntry("OK\r\n");
    text.remove(0, text.size());
    text.appendEntry("again");
    QPlainTextEdit box;
    feedOneByOne(box, {"OK\r\n"});
    box.clear();
    feedOneByOne(box, {"again"});
    EXPECT_EQ(textLines(text), boxLines(box));
}

struct TypedCase {
    const char* name;
    std::u16string existing;
    int at;
    std::u16string typed;
};

const TypedCase kTypedCases[] = {
    {"Return in a line", u"OKsetname", 2, u"\n"},
    {"a paste with CR LF and CR", u"ab", 1, u"x\r\ny\rz"},
    {"a paragraph separator", u"ab", 2, u"\u2029c"},
    {"a line separator stays a character", u"ab", 1, u"\u2028"},
    {"CR before an LF already there is two breaks", u"a\nb", 1, u"\r"},
    {"outside Latin-1", u"OK", 1, u"\u20ac\u4e2d\U0001F600"},
};

TEST(AnswerTextLineBreaksTest, TypedAndPastedTextBreaksLinesAsInTheQPlainTextEditBox) {
    for (const TypedCase& typedCase : kTypedCases) {
        SCOPED_TRACE(typedCase.name);
        AnswerText text;
        text.insert(0, typedCase.existing);
        text.insert(static_cast<AnswerText::Offset>(typedCase.at), typedCase.typed);
        QPlainTextEdit box;
        insertAtEnd(box, QString::fromStdU16String(typedCase.existing));
        QTextCursor cursor(box.document());
        cursor.setPosition(typedCase.at);
        cursor.insertText(QString::fromStdU16String(typedCase.typed));
        EXPECT_EQ(textLines(text), boxLines(box));
    }
}

} // namespace
