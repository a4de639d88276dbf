/*
 * Lets a plain test function drive a coroutine: the value overload starts it, spins a local event
 * loop until it ends or time runs out, then returns its value or rethrows. The void overload wraps
 * its task in one that yields a bool, so both take the same path.
 */
#pragma once

#include <QCoro/QCoroTask>
#include <QEventLoop>
#include <QTest>
#include <QTimer>

#include <exception>
#include <optional>

namespace trelvo::test {

// Runs a coroutine to completion from a plain test function by spinning the
// event loop; rethrows what the coroutine threw.
template <typename T> T await(QCoro::Task<T> task, int timeoutMs = 30000)
{
    QEventLoop loop;
    std::optional<T> value;
    std::exception_ptr error;
    bool finished = false;
    auto runner = [&]() -> QCoro::Task<void> {
        try {
            value.emplace(co_await std::move(task));
        } catch (...) {
            error = std::current_exception();
        }
        finished = true;
        loop.quit();
    };
    auto started = runner();
    // A task that never suspended is done already, and its quit() came before exec() and had no
    // effect; entering the loop would wait out the whole timeout.
    if (!finished) {
        QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
        loop.exec();
    }
    if (error)
        std::rethrow_exception(error);
    if (!finished)
        qFatal("coroutine did not finish within %d ms", timeoutMs);
    return std::move(*value);
}

inline void await(QCoro::Task<void> task, int timeoutMs = 30000)
{
    auto wrapped = [](QCoro::Task<void> t) -> QCoro::Task<bool> {
        co_await std::move(t);
        co_return true;
    };
    await(wrapped(std::move(task)), timeoutMs);
}

} // namespace trelvo::test
