// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QWidget;

// A text box under the answer box benchmark, fed as the program's receive side
// feeds its box: the chunks of one frame in one call, then the frame is painted.
class BenchedBox {
public:
    virtual ~BenchedBox() = default;
    // The widget to show, at the answer box's size; null for a box that has none.
    virtual QWidget* widget() = 0;
    // One frame's chunks, as received: each one new entry.
    virtual void appendEntries(const std::vector<std::string>& chunks) = 0;
    // Characters held, line breaks between entries not counted (so equal to the
    // bytes fed when the stream has no line ends of its own).
    virtual std::uint64_t charactersHeld() const = 0;
    // A character typed by the user at the end of the text, the caret there.
    virtual void typeAtEnd(const QString& character) = 0;
};

// The boxes the benchmark knows, by the name it takes on its command line.
std::vector<QString> benchedBoxNames();
std::unique_ptr<BenchedBox> makeBenchedBox(const QString& name);
