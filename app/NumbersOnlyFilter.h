// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

// Lets only digits be typed into an edit box. It looks at keystrokes alone: text
// pasted into the box arrives unchanged, so whoever reads the box still checks it.
class NumbersOnlyFilter : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
