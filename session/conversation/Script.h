// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <coroutine>
#include <exception>
#include <optional>
#include <utility>

// One request's steps written as straight code: a coroutine that suspends wherever it
// waits for the module and is resumed by the conversation when the reply is in. It runs
// only when resumed, so it stays as deterministic as the inputs that resume it. A
// Script awaited by another runs at once and hands its caller its result.
template <typename T> class Script {
public:
    struct promise_type {
        std::optional<T> value;
        std::exception_ptr error;
        std::coroutine_handle<> caller = std::noop_coroutine();

        Script get_return_object() {
            return Script(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct BackToCaller {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<>
            await_suspend(std::coroutine_handle<promise_type> self) noexcept {
                return self.promise().caller;
            }
            void await_resume() noexcept {}
        };
        BackToCaller final_suspend() noexcept { return {}; }
        void return_value(T result) { value = std::move(result); }
        void unhandled_exception() { error = std::current_exception(); }
    };

    Script(Script&& other) noexcept : m_handle(std::exchange(other.m_handle, {})) {}
    Script& operator=(Script&& other) noexcept {
        if (this != &other) {
            destroy();
            m_handle = std::exchange(other.m_handle, {});
        }
        return *this;
    }
    Script(const Script&) = delete;
    Script& operator=(const Script&) = delete;
    ~Script() { destroy(); }

    // Awaited by another script.
    bool await_ready() const noexcept { return false; }
    std::coroutine_handle<> await_suspend(std::coroutine_handle<> caller) noexcept {
        m_handle.promise().caller = caller;
        return m_handle;
    }
    // The frame goes as its result is taken: GCC 12 destroys the awaited temporary
    // before it has copied a result that still referred into the frame.
    T await_resume() {
        T value = result();
        destroy();
        return value;
    }

    // Run as a request: start() runs it to its first wait (or its end).
    void start() { m_handle.resume(); }
    bool done() const { return !m_handle || m_handle.done(); }
    // Once done; an exception that left it leaves here.
    T result() {
        if (m_handle.promise().error)
            std::rethrow_exception(m_handle.promise().error);
        return std::move(*m_handle.promise().value);
    }

private:
    explicit Script(std::coroutine_handle<promise_type> handle) : m_handle(handle) {}
    void destroy() {
        if (m_handle)
            m_handle.destroy();
        m_handle = {};
    }

    std::coroutine_handle<promise_type> m_handle;
};
