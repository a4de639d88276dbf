#pragma once

#include "data/queries/PagedQuery.h"
#include "ui/MapListModel.h"
#include "ui/PagedListCore.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QQmlEngine>

namespace trelvo {

// What a paged list state shows QML: the loaded rows (as a model and as a
// list of maps), whether it is loading, failed or loaded, the paging fields,
// the search, and the read operations. PagedListStateOf<Record> fills it in
// from a PagedListCore.
class PagedListState : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(QVariantList items READ items NOTIFY changed)
    Q_PROPERTY(trelvo::MapListModel *model READ model CONSTANT)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool hasError READ hasError NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(bool loaded READ loaded NOTIFY changed)
    Q_PROPERTY(int totalCount READ totalCount NOTIFY changed)
    Q_PROPERTY(int pagesLoaded READ pagesLoaded NOTIFY changed)
    Q_PROPERTY(int pageSize READ pageSize CONSTANT)
    Q_PROPERTY(QString searchText READ searchText NOTIFY changed)
    Q_PROPERTY(bool loadingMore READ loadingMore NOTIFY changed)

public:
    QVariantList items() const { return m_model->rows(); }
    MapListModel *model() const { return m_model; }
    int pageSize() const { return int(queries::kPageSize); }
    virtual bool loading() const = 0;
    virtual bool hasError() const = 0;
    virtual QString errorText() const = 0;
    virtual bool loaded() const = 0;
    virtual int totalCount() const = 0;
    virtual int pagesLoaded() const = 0;
    virtual QString searchText() const = 0;
    virtual bool loadingMore() const = 0;

    // Builds the value when there is none (the screen calls this when shown).
    Q_INVOKABLE virtual void ensureLoaded() = 0;
    Q_INVOKABLE virtual void search(const QString &text) = 0;
    Q_INVOKABLE virtual void loadMore() = 0;
    // Drops the value; when it had been built, it is built again at once.
    Q_INVOKABLE virtual void discard() = 0;

signals:
    void changed();

protected:
    PagedListState(const QStringList &roles, QObject *parent)
        : QObject(parent), m_model(new MapListModel(roles, this))
    {
    }

    MapListModel *m_model;
};

// A PagedListState over the pages of `Record` a PagedSource reads, each row
// shown as toMap gives it.
template <typename Record> class PagedListStateOf : public PagedListState
{
public:
    using Value = typename PagedListCore<Record>::Value;
    Value value() const { return m_core.value(); }
    const std::optional<queries::PagedResult<Record>> &snapshot() const { return m_core.snapshot(); }

    bool loading() const override { return value() == Value::Loading; }
    bool hasError() const override { return value() == Value::Failed; }
    QString errorText() const override { return m_core.error(); }
    bool loaded() const override { return value() == Value::Loaded; }
    int totalCount() const override { return snapshot() ? int(snapshot()->totalCount) : 0; }
    int pagesLoaded() const override { return snapshot() ? snapshot()->page : 0; }
    QString searchText() const override { return snapshot() ? snapshot()->searchText : QString(); }
    bool loadingMore() const override { return snapshot() && snapshot()->loadingMore; }

    // The first page with no search.
    QCoro::Task<void> build() { return m_core.loadFirst(QString()); }
    QCoro::Task<void> searchAsync(QString text) { return m_core.loadFirst(std::move(text)); }
    QCoro::Task<void> loadMoreAsync() { return m_core.loadMore(); }

    void ensureLoaded() override
    {
        if (value() == Value::None)
            build();
    }
    void search(const QString &text) override { searchAsync(text); }
    void loadMore() override { loadMoreAsync(); }
    void discard() override
    {
        if (m_core.discard())
            build();
    }

protected:
    PagedListStateOf(queries::PagedSource<Record> source, QVariantMap (*toMap)(const Record &),
                     const QStringList &roles, QObject *parent,
                     typename PagedListCore<Record>::Options options = {})
        : PagedListState(roles, parent),
          m_core(
              std::move(source), toMap, m_model, [this] { emit changed(); }, options)
    {
    }

    // The loaded record with this id, if any.
    std::optional<Record> loadedRecord(const QString &id) const
    {
        if (snapshot()) {
            for (const Record &r : snapshot()->items) {
                if (r.id == id)
                    return r;
            }
        }
        return std::nullopt;
    }

    PagedListCore<Record> m_core;
};

} // namespace trelvo
