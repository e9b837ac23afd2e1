// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Unit1.h"
#include "VirtualModule.h"

#include "AnswerEdit.h"

#include <QComboBox>
#include <QLineEdit>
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

// The lines of the answer box, as its text holds them.
QStringList memoLines(TForm1& form);

// Processes events until the condition holds or the time-out (an upper bound
// against hangs, never a measure of speed) has passed.
bool waitUntil(const std::function<bool()>& condition,
               std::chrono::milliseconds timeout = std::chrono::seconds(10));

// Lets the event loop and the line run for a moment, for checks that something
// did not happen.
void settle();

// Setting the window up against a virtual module, the way every widget test, fault
// test and benchmark starts. Each throws std::runtime_error when the step fails.

// Shows the window and waits until it is on screen.
void showWindow(TForm1& form);
// Chooses `portName` in the port picker (ComComboBox1), as a user does.
void choosePort(TForm1& form, const std::string& portName);
// Clicks Connect (Button1) and waits until the module has the probe and the
// button reads "Disconnect".
void connectTo(TForm1& form, VirtualModule& module);

// Characters the answer box holds, the line breaks between its entries not counted.
long long shownCharacters(const AnswerText& text);
