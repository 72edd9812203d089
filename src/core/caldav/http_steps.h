// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/caldav/http_transport.h"

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace kelvaro {

// Protocol work that goes one HTTP exchange at a time. It stops at each request it needs
// answered and goes on when it is given the answer, so whoever drives it (the UI's event
// loop, a test's loop) decides when; nothing waits inside it, and the data it works on may
// be read and changed between two steps, never during one.
//
// Written as a coroutine returning HttpSteps<T>: `co_await ask(request)` gives the answer's
// HttpResponse or throws its TransportError, and `co_await other` runs other steps to their
// end inside these ones. Steps start only when driven (start()) or awaited; destroying them
// drops whatever they were waiting for.

namespace steps_detail {

// Shared by a chain of steps: the request the innermost one waits on, and its answer.
struct Exchange {
    std::optional<HttpRequest> request;
    std::optional<HttpAnswer> answer;
    std::coroutine_handle<> waiting;
};

struct PromiseBase {
    Exchange own;
    Exchange* exchange = &own;
    std::coroutine_handle<> continuation; // the steps awaiting these; none at the top
    std::exception_ptr error;

    std::suspend_always initial_suspend() noexcept { return {}; }
    struct Final {
        bool await_ready() noexcept { return false; }
        template <typename P>
        std::coroutine_handle<> await_suspend(std::coroutine_handle<P> self) noexcept {
            const std::coroutine_handle<> next = self.promise().continuation;
            return next ? next : std::noop_coroutine();
        }
        void await_resume() noexcept {}
    };
    Final final_suspend() noexcept { return {}; }
    void unhandled_exception() { error = std::current_exception(); }
};

template <typename T> struct Promise;

} // namespace steps_detail

// What the driver sees of any steps, whatever they end with.
class StepsHandle {
public:
    StepsHandle(StepsHandle&& other) noexcept
        : handle_(std::exchange(other.handle_, {})), promise_(other.promise_) {}
    StepsHandle& operator=(StepsHandle&& other) noexcept {
        if (this != &other) {
            if (handle_)
                handle_.destroy();
            handle_ = std::exchange(other.handle_, {});
            promise_ = other.promise_;
        }
        return *this;
    }
    StepsHandle(const StepsHandle&) = delete;
    StepsHandle& operator=(const StepsHandle&) = delete;
    ~StepsHandle() {
        if (handle_)
            handle_.destroy();
    }

    // Runs up to the first request, or to the end.
    void start() { handle_.resume(); }
    bool done() const { return handle_.done(); }
    // The request waiting for its answer; only while not done.
    const HttpRequest& request() const { return *promise_->exchange->request; }
    // Goes on with the answer to request(), up to the next request or the end.
    void answer(HttpAnswer answer) {
        steps_detail::Exchange& exchange = *promise_->exchange;
        exchange.answer = std::move(answer);
        std::exchange(exchange.waiting, {}).resume();
    }

protected:
    StepsHandle(std::coroutine_handle<> handle, steps_detail::PromiseBase* promise)
        : handle_(handle), promise_(promise) {}

    std::coroutine_handle<> handle_;
    steps_detail::PromiseBase* promise_;
};

template <typename T = void> class [[nodiscard]] HttpSteps final : public StepsHandle {
public:
    using promise_type = steps_detail::Promise<T>;

    explicit HttpSteps(std::coroutine_handle<promise_type> handle)
        : StepsHandle(handle, &handle.promise()) {}

    // What the steps ended with; throws what ended them. Once, when done.
    T take() {
        if (promise_->error)
            std::rethrow_exception(promise_->error);
        if constexpr (!std::is_void_v<T>)
            return std::move(*promise().value);
    }

    // Awaited inside other steps: runs these to their end with the others' exchange.
    struct Awaiter {
        HttpSteps& steps;
        bool await_ready() noexcept { return false; }
        template <typename P>
        std::coroutine_handle<> await_suspend(std::coroutine_handle<P> outer) noexcept {
            steps.promise().exchange = outer.promise().exchange;
            steps.promise().continuation = outer;
            return steps.handle_;
        }
        T await_resume() { return steps.take(); }
    };
    Awaiter operator co_await() && noexcept { return Awaiter{*this}; }

private:
    promise_type& promise() { return *static_cast<promise_type*>(promise_); }
};

namespace steps_detail {

template <typename T> struct Promise final : PromiseBase {
    std::optional<T> value;
    HttpSteps<T> get_return_object() {
        return HttpSteps<T>(std::coroutine_handle<Promise>::from_promise(*this));
    }
    template <typename U> void return_value(U&& result) { value.emplace(std::forward<U>(result)); }
};

template <> struct Promise<void> final : PromiseBase {
    HttpSteps<void> get_return_object() {
        return HttpSteps<void>(std::coroutine_handle<Promise>::from_promise(*this));
    }
    void return_void() {}
};

struct Ask {
    HttpRequest request;
    Exchange* exchange = nullptr;

    bool await_ready() noexcept { return false; }
    template <typename P> void await_suspend(std::coroutine_handle<P> self) noexcept {
        exchange = self.promise().exchange;
        exchange->request = std::move(request);
        exchange->answer.reset();
        exchange->waiting = self;
    }
    HttpResponse await_resume() {
        HttpAnswer answer = std::move(*exchange->answer);
        exchange->answer.reset();
        exchange->request.reset();
        if (auto* failure = std::get_if<TransportError>(&answer))
            throw *failure;
        return std::get<HttpResponse>(std::move(answer));
    }
};

} // namespace steps_detail

// Inside steps: `const HttpResponse response = co_await ask(request);`
inline steps_detail::Ask ask(HttpRequest request) {
    return steps_detail::Ask{std::move(request)};
}

// Sends the requests of the steps over the transport one at a time until the steps are done,
// then calls `finished` (as its last act: it may destroy the driver). A transport that
// answers before send() returns is served in a loop here, never deeper in the stack.
// Destroyed before then, it drops the answer still to come.
class StepDriver final {
public:
    StepDriver(StepsHandle& steps, HttpTransport& transport, std::function<void()> finished);
    ~StepDriver();
    StepDriver(const StepDriver&) = delete;
    StepDriver& operator=(const StepDriver&) = delete;

    void start();

private:
    void sendUntilWaiting();

    StepsHandle& steps_;
    HttpTransport& transport_;
    std::function<void()> finished_;
    // Answers find the driver through this, and nothing once it is gone.
    std::shared_ptr<StepDriver*> self_;
    bool sending_ = false;
    std::optional<HttpAnswer> answeredAtOnce_;
};

} // namespace kelvaro
