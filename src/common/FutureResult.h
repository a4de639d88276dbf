#pragma once

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>
#include <QFuture>
#include <QUnhandledException>

#include <exception>
#include <type_traits>

namespace trelvo {

// Awaits a QtConcurrent job. QtConcurrent wraps exceptions other than
// QException in QUnhandledException; the job's own exception is rethrown here
// as it was thrown (an AppError stays an AppError).
template <typename T> QCoro::Task<T> awaitFuture(QFuture<T> future)
{
    std::exception_ptr inner;
    try {
        if constexpr (std::is_void_v<T>) {
            co_await future;
            future.waitForFinished();
            co_return;
        } else {
            co_await future;
            co_return future.result();
        }
    } catch (const QUnhandledException &e) {
        inner = e.exception();
        if (!inner)
            throw;
    }
    std::rethrow_exception(inner);
}

} // namespace trelvo
