// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Unit1.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringList>

#include <chrono>
#include <functional>
#include <string>

// Works the main window as a user would: by component name, with clicks and
// choices from the drop-down lists, and waits for what the port delivers.

template <class Widget> Widget* component(TForm1& form, const char* name) {
    auto* widget = form.findChild<Widget*>(QString::fromLatin1(name));
    if (widget == nullptr)
        throw std::runtime_error(std::string("no component ") + name);
    return widget;
}

inline QPushButton* button(TForm1& form, const char* name) {
    return component<QPushButton>(form, name);
}

void click(QPushButton* button);

// Picks the entry with this text from the open drop-down list, as a mouse would.
void choose(QComboBox* combo, const QString& text);

// The lines of the answer box, as the document holds them.
QStringList memoLines(TForm1& form);

// Processes events until the condition holds or the time-out (an upper bound
// against hangs, never a measure of speed) has passed.
bool waitUntil(const std::function<bool()>& condition,
               std::chrono::milliseconds timeout = std::chrono::seconds(10));

// Lets the event loop and the line run for a moment, for checks that something
// did not happen.
void settle();

// A name for a registered virtual port that no other test process uses.
std::string uniqueLinkName();
