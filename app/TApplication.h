// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QApplication>
#include <QString>

#include <exception>
#include <functional>

// The application object. Handlers run through guard(), which shows an error
// that ends a handler in the default error box and lets the program go on.
// notify() does the same for anything that still escapes an event handler, as a
// last resort: unwinding through Qt's own frames is not something to rely on.
class TApplication : public QApplication {
    Q_OBJECT
public:
    TApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    // The program file's name without its extension; the title of the program's boxes.
    static QString title();

    // Runs a handler; an exception it raises is shown in the default error box.
    static void guard(const std::function<void()>& handler) noexcept;

    // Shows a caught exception in the default error box.
    static void showException(const std::exception_ptr& error) noexcept;
};

// A slot that runs object->handler(args...) through TApplication::guard.
template <class Object, class... Args>
auto guarded(Object* object, void (Object::*handler)(Args...)) {
    return [object, handler](Args... args) {
        TApplication::guard([&] { (object->*handler)(args...); });
    };
}
