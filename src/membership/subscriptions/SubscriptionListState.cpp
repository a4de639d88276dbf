/*
 * Keeps one paged subscription list and mirrors its rows as maps in a model for QML. First pages,
 * with or without a search, go through loadFirst, which raises the generation, empties the list
 * and fills it when the answer comes. loadMoreAsync stays in the current generation, so a newer
 * first page or a discard makes its answer void. Page, value and model are brought in step before
 * changed() is emitted.
 */
#include "membership/subscriptions/SubscriptionListState.h"

#include "common/AppError.h"
#include "settings/Formatting.h"

namespace trelvo {

namespace {

const QStringList kRoles = {
    QStringLiteral("id"),         QStringLiteral("member_id"), QStringLiteral("plan_id"),
    QStringLiteral("status"),     QStringLiteral("end_date"),  QStringLiteral("start_date"),
    QStringLiteral("created_at"),
};

QVariant dateOrNull(const std::optional<Timestamp> &t)
{
    // A null pointer value reaches JavaScript as null; an invalid QVariant would arrive as
    // undefined.
    return t ? QVariant(t->toDateTime()) : QVariant::fromValue(nullptr);
}

QVariantList mapsOf(const QList<Membership> &rows, qsizetype from)
{
    // from must not exceed the row count: 35 rows with from 20 give 15 maps, from 35 gives none.
    QVariantList maps;
    maps.reserve(rows.size() - from);
    for (qsizetype i = from; i < rows.size(); ++i)
        maps.append(SubscriptionListState::toMap(rows.at(i)));
    return maps;
}

} // namespace

SubscriptionListState::SubscriptionListState(SubscriptionList list, LocalDatabase &db, QObject *parent)
    : QObject(parent), m_list(list), m_queries(db), m_model(new MapListModel(kRoles, this))
{
}

QVariantMap SubscriptionListState::toMap(const Membership &s)
{
    // Worked out against the current time, so a row's standing stays as it was until the row is
    // mapped again.
    const Membership::Standing standing = s.standing(Timestamp::now());
    return {
        {QStringLiteral("id"), s.id},
        {QStringLiteral("member_id"), s.member_id.value_or(QString())},
        {QStringLiteral("plan_id"), s.plan_id},
        {QStringLiteral("status"), s.status},
        {QStringLiteral("start_date"), dateOrNull(s.start_date)},
        {QStringLiteral("end_date"), dateOrNull(s.end_date)},
        // In the zone the end was read in ("" without one); see the card.
        {QStringLiteral("end_date_text"),
         s.end_date ? formatDatePadded(s.end_date->toDateTime()) : QString()},
        {QStringLiteral("created_at"), s.created_at.toDateTime()},
        // What decides entry as the list is read: the chip and the date line.
        {QStringLiteral("standing"), standing.status},
        {QStringLiteral("standing_date_text"),
         standing.date ? formatDatePadded(standing.date->toDateTime()) : QString()},
    };
}

std::optional<Membership> SubscriptionListState::loadedSubscription(const QString &id) const
{
    for (const Membership &m : m_page.items) {
        if (m.id == id)
            return m;
    }
    return std::nullopt;
}

void SubscriptionListState::clearValue(Value value)
{
    m_value = value;
    m_error.clear();
    // Only the rows of m_page go: the search text loadFirst has just put there stays readable
    // while loading.
    m_page.items.clear();
    m_model->clear();
    emit changed();
}

void SubscriptionListState::setFailed(const QString &error)
{
    m_value = Value::Failed;
    m_error = error;
    m_page.items.clear();
    m_model->clear();
    emit changed();
}

QCoro::Task<void> SubscriptionListState::loadFirst(QString text)
{
    const quint64 generation = ++m_generation;
    m_everBuilt = true;
    m_page = SubscriptionPage{};
    m_page.searchText = text;
    clearValue(Value::Loading);
    std::optional<SubscriptionPage> first;
    QString error;
    try {
        auto task = m_queries.loadSearch(m_list, std::move(text));
        first = co_await std::move(task);
    } catch (const std::exception &e) {
        error = trelvo::errorText(e);
    }
    if (generation != m_generation)
        co_return; // a newer read or a discard took over
    if (!first) {
        setFailed(error);
        co_return;
    }
    m_page = std::move(*first);
    m_value = Value::Loaded;
    m_model->reset(mapsOf(m_page.items, 0));
    emit changed();
}

QCoro::Task<void> SubscriptionListState::build()
{
    return loadFirst(QString());
}

QCoro::Task<void> SubscriptionListState::searchAsync(QString text)
{
    return loadFirst(std::move(text));
}

QCoro::Task<void> SubscriptionListState::loadMoreAsync()
{
    if (m_value != Value::Loaded || !m_page.canLoadMore())
        co_return;
    // Not raised here, since a further page belongs to the first page it extends.
    const quint64 generation = m_generation;
    m_page.loading = true;
    emit changed();
    std::optional<SubscriptionPage> next;
    QString error;
    try {
        auto task = m_queries.loadMore(m_list, m_page);
        next = co_await std::move(task);
    } catch (const std::exception &e) {
        error = trelvo::errorText(e);
    }
    if (generation != m_generation)
        co_return;
    if (!next) {
        m_page.loading = false;
        setFailed(error);
        co_return;
    }
    // Taken before m_page is replaced. The answer has to hold the earlier rows first, because only
    // those past the old count go to the model: with 20 held and 35 returned, rows 20 to 34 are
    // appended.
    const qsizetype from = m_page.items.size();
    m_page = std::move(*next);
    m_page.loading = false;
    m_model->append(mapsOf(m_page.items, from));
    emit changed();
}

void SubscriptionListState::ensureLoaded()
{
    // QCoro tasks run at once up to their first wait, so the value leaves None inside build() and
    // a second call starts no second read. A failed list is not retried here.
    if (m_value == Value::None)
        build();
}

void SubscriptionListState::search(const QString &text)
{
    searchAsync(text);
}

void SubscriptionListState::loadMore()
{
    loadMoreAsync();
}

void SubscriptionListState::discard()
{
    ++m_generation;
    // Read before clearValue, whose changed() may lead a handler to call ensureLoaded and so set
    // the flag.
    const bool rebuild = m_everBuilt;
    m_page = SubscriptionPage{};
    clearValue(Value::None);
    if (rebuild)
        build();
}

} // namespace trelvo
