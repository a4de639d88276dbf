#pragma once

#include "common/AppError.h"
#include "data/queries/PagedQuery.h"
#include "ui/MapListModel.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace trelvo {

// The value of a paged list state (members, lockers, products): none,
// loading, failed or a loaded snapshot, with the loading, paging, reload and
// discard rules they share. The owning QObject forwards its properties here and is told
// of every change through `changed`. Answers of reads overtaken by a newer
// first-page load or a discard are dropped.
template <typename Record> class PagedListCore
{
public:
    enum class Value
    {
        None,
        Loading,
        Failed,
        Loaded
    };

    // Where the lists differ in loading more.
    struct Options
    {
        // Read the count again with each further page.
        queries::Recount recount = queries::Recount::Yes;
        // A further page that fails to load makes the value failed; otherwise
        // the old snapshot stays, silently.
        bool failWhenMoreFails = false;
    };

    PagedListCore(queries::PagedSource<Record> source, std::function<QVariantMap(const Record &)> toMap,
                  MapListModel *model, std::function<void()> changed, Options options = {})
        : m_source(std::move(source)), m_toMap(std::move(toMap)), m_model(model),
          m_changed(std::move(changed)), m_options(options)
    {
    }

    Value value() const { return m_value; }
    const std::optional<queries::PagedResult<Record>> &snapshot() const { return m_snapshot; }
    const QString &error() const { return m_error; }
    bool everBuilt() const { return m_everBuilt; }
    // The search text of the latest snapshot, kept while a newer load runs
    // or after it failed.
    const QString &lastSearchText() const { return m_lastSearch; }

    // Loading while a write runs; answers of reads issued before are dropped.
    void markLoading()
    {
        ++m_generation;
        clear(Value::Loading);
    }
    // The value becomes failed with this error (a write that failed).
    void fail(const QString &error)
    {
        ++m_generation;
        clear(Value::Failed);
        m_error = error;
        m_changed();
    }

    // The first page and its count for `text`; the value is loading meanwhile.
    QCoro::Task<void> loadFirst(QString text)
    {
        const quint64 generation = ++m_generation;
        m_everBuilt = true;
        m_pendingSearch = text;
        clear(Value::Loading);
        std::optional<queries::PagedResult<Record>> loaded;
        QString error;
        try {
            auto task = queries::loadFirstPage(m_source, std::move(text));
            loaded = co_await std::move(task);
        } catch (const std::exception &e) {
            error = errorText(e);
        }
        if (generation != m_generation)
            co_return; // a newer load or a discard took over
        if (loaded) {
            publish(std::move(*loaded), false);
        } else {
            m_value = Value::Failed;
            m_error = error;
            m_changed();
        }
    }

    // The first page again with the snapshot's search. A first page still on
    // its way is read again too: it may have been issued before the write
    // that asks for this reload.
    QCoro::Task<void> reload()
    {
        if (m_value == Value::Loaded)
            return loadFirst(m_snapshot->searchText);
        if (m_value == Value::Loading)
            return loadFirst(m_pendingSearch);
        return []() -> QCoro::Task<void> { co_return; }();
    }

    // The next page appended; a failure keeps the old snapshot silently.
    QCoro::Task<void> loadMore()
    {
        if (m_value != Value::Loaded || !m_snapshot->canLoadMore())
            co_return;
        const quint64 generation = m_generation;
        m_snapshot->loadingMore = true;
        m_changed();
        std::optional<queries::PagedResult<Record>> next;
        QString error;
        try {
            auto task = queries::loadNextPage(m_source, *m_snapshot, m_options.recount);
            next = co_await std::move(task);
        } catch (const std::exception &e) {
            error = errorText(e);
        }
        if (generation != m_generation || !m_snapshot)
            co_return;
        if (next) {
            publish(std::move(*next), true);
        } else if (m_options.failWhenMoreFails) {
            fail(error);
        } else {
            m_snapshot->loadingMore = false; // dropped without a message
            m_changed();
        }
    }

    // Drops the value; returns whether it had been built (the caller builds
    // again, as the next reader would).
    bool discard()
    {
        ++m_generation;
        clear(Value::None);
        return m_everBuilt;
    }

private:
    void clear(Value value)
    {
        m_value = value;
        // The model first: its rows are made from the snapshot's records.
        m_model->clear();
        m_snapshot.reset();
        m_error.clear();
        m_changed();
    }

    // The model makes each row's map from the snapshot when a view asks for
    // it, so a loaded row is held once.
    void publish(queries::PagedResult<Record> snapshot, bool appended)
    {
        m_value = Value::Loaded;
        m_error.clear();
        m_lastSearch = snapshot.searchText;
        m_snapshot = std::move(snapshot);
        const qsizetype count = m_snapshot->items.size();
        if (appended) {
            m_model->appendMade(count);
        } else {
            m_model->resetMade(count, [this](qsizetype row) { return m_toMap(m_snapshot->items.at(row)); });
        }
        m_changed();
    }

    queries::PagedSource<Record> m_source;
    std::function<QVariantMap(const Record &)> m_toMap;
    MapListModel *m_model;
    std::function<void()> m_changed;
    Options m_options;
    Value m_value = Value::None;
    std::optional<queries::PagedResult<Record>> m_snapshot;
    QString m_error;
    QString m_pendingSearch;
    QString m_lastSearch;
    bool m_everBuilt = false;
    quint64 m_generation = 0;
};

} // namespace trelvo
