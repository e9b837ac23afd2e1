// SPDX-License-Identifier: GPL-3.0-or-later
#include "FormDriver.h"
#include "StatusLine.h"
#include "StatusTexts.h"
#include "Unit1.h"

#include <QAccessible>
#include <QLabel>

#include <gtest/gtest.h>

namespace {

QLabel* statusLabel(TForm1& form) {
    return component<QLabel>(form, "Label1");
}

// Records the accessibility events of one object while it lives.
class AccessibilityEvents {
public:
    explicit AccessibilityEvents(QObject* watched) {
        s_watched = watched;
        s_seen.clear();
        m_previous = QAccessible::installUpdateHandler(&record);
    }
    ~AccessibilityEvents() {
        QAccessible::installUpdateHandler(m_previous);
        s_watched = nullptr;
    }
    int count(QAccessible::Event type) const {
        return static_cast<int>(std::count(s_seen.begin(), s_seen.end(), type));
    }

private:
    static void record(QAccessibleEvent* event) {
        if (event->object() == s_watched)
            s_seen.push_back(event->type());
    }
    static inline QObject* s_watched = nullptr;
    static inline std::vector<QAccessible::Event> s_seen;
    QAccessible::UpdateHandler m_previous = nullptr;
};

} // namespace

TEST(Form1StatusLine, SitsInTheFreeStripBesideInfoWithoutTouchingAnyControl) {
    TForm1 form;
    QLabel* label = statusLabel(form);
    EXPECT_EQ(label->parentWidget(), &form);
    EXPECT_TRUE(form.rect().contains(label->geometry()));
    for (QWidget* other : form.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (other == label || other->isWindow())
            continue;
        SCOPED_TRACE(other->objectName().toStdString());
        EXPECT_FALSE(label->geometry().intersects(other->geometry()));
    }
    EXPECT_EQ(label->text(), "");
    EXPECT_EQ(label->focusPolicy(), Qt::NoFocus);
}

TEST(Form1StatusLine, EveryTextFitsItsRowsAtTheWindowFont) {
    TForm1 form;
    QLabel* label = statusLabel(form);
    ASSERT_TRUE(label->wordWrap());
    for (const QString& text : StatusTexts::all()) {
        SCOPED_TRACE(text.toStdString());
        label->setText(text);
        EXPECT_LE(label->heightForWidth(label->width()), label->height());
    }
}

TEST(Form1StatusLine, AScreenReaderReadsTheLineAndHearsEachChange) {
    TForm1 form;
    QLabel* label = statusLabel(form);
    StatusLine line(*label);
    AccessibilityEvents events(label);

    line.say(StatusTexts::commandSetFound(CommandSet::CrLf));
    QAccessibleInterface* readable = QAccessible::queryAccessibleInterface(label);
    ASSERT_NE(readable, nullptr);
    EXPECT_EQ(readable->role(), QAccessible::StaticText);
    EXPECT_EQ(readable->text(QAccessible::Name), StatusTexts::commandSetFound(CommandSet::CrLf));
    EXPECT_FALSE(readable->text(QAccessible::Description).isEmpty());
    EXPECT_EQ(events.count(QAccessible::NameChanged), 1);

    line.say(StatusTexts::commandSetFound(CommandSet::CrLf)); // unchanged: nothing to hear
    EXPECT_EQ(events.count(QAccessible::NameChanged), 1);
    line.say(QString());
    EXPECT_EQ(readable->text(QAccessible::Name), "");
    EXPECT_EQ(events.count(QAccessible::NameChanged), 2);
}
