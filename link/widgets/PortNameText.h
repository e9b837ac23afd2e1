// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <string>

// A port's name as the picker shows it, and back: the one conversion between the
// port layer's names and text.
QString portNameText(const std::string& name);
std::string portNameOf(const QString& text);
