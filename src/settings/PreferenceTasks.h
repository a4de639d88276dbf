#pragma once

#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
#include <QPromise>
#include <QThreadPool>

#include <memory>
#include <type_traits>
#include <utility>

namespace trelvo {

// The one background thread on which preference-store reads and writes run.
// A single thread keeps them in the order they were issued: a write followed
// by a read sees the write. Owned by the QCoreApplication, which waits for
// queued writes when it is destroyed. Call from the UI thread.
QThreadPool *preferenceThread();

// Runs fn() on the preference thread; co_await the future (QCoro) or watch it.
// The future carries no runnable, so a caller that blocks on it (tests) waits
// for its turn instead of running fn() itself ahead of earlier tasks.
template <typename Fn> auto runPreferenceTask(Fn &&fn) -> QFuture<std::invoke_result_t<Fn>>
{
    using Result = std::invoke_result_t<Fn>;
    auto promise = std::make_shared<QPromise<Result>>();
    QFuture<Result> future = promise->future();
    promise->start();
    preferenceThread()->start([promise, fn = std::forward<Fn>(fn)]() mutable {
        try {
            if constexpr (std::is_void_v<Result>)
                fn();
            else
                promise->addResult(fn());
        } catch (...) {
            promise->setException(std::current_exception());
        }
        promise->finish();
    });
    return future;
}

// Runs fn() on the preference thread and hands its result to onResult on the
// owner's thread. Nothing is delivered once the owner is gone.
template <typename Fn, typename OnResult> void runPreferenceTask(QObject *owner, Fn &&fn, OnResult &&onResult)
{
    using Result = std::invoke_result_t<Fn>;
    static_assert(!std::is_void_v<Result>, "use the one-argument form for writes");
    auto *watcher = new QFutureWatcher<Result>(owner);
    QObject::connect(watcher, &QFutureWatcherBase::finished, owner,
                     [watcher, onResult = std::forward<OnResult>(onResult)]() mutable {
                         watcher->deleteLater();
                         onResult(watcher->result());
                     });
    watcher->setFuture(runPreferenceTask(std::forward<Fn>(fn)));
}

} // namespace trelvo
