#include "ui/MemberSearchSource.h"

#include "common/AppError.h"
#include "data/queries/MemberQueries.h"

namespace trelvo {

MemberSearchSource::MemberSearchSource(QObject *parent)
    : MemberSearchSource(LocalDatabase::instance(), parent)
{
}

MemberSearchSource::MemberSearchSource(LocalDatabase &db, QObject *parent) : QObject(parent), m_db(&db) {}

void MemberSearchSource::setQuery(const QString &query)
{
    if (m_query == query)
        return;
    m_query = query;
    Q_EMIT queryChanged();
    refresh();
}

void MemberSearchSource::setLimit(int limit)
{
    if (m_limit == limit || limit < 1)
        return;
    m_limit = limit;
    Q_EMIT queryChanged();
    refresh();
}

void MemberSearchSource::componentComplete()
{
    // A query bound at creation has searched already.
    if (m_ticket == 0)
        refresh();
}

void MemberSearchSource::refresh()
{
    if (!m_loading) {
        m_loading = true;
        Q_EMIT loadingChanged();
    }
    search(++m_ticket, m_query.trimmed(), m_limit);
}

QCoro::Task<void> MemberSearchSource::search(quint64 ticket, QString query, int limit)
{
    QPointer<MemberSearchSource> self(this);
    QVariantList found;
    QString error;
    try {
        const QList<Row> rows = co_await MemberQueries(*m_db).searchByName(query, limit);
        // Texts for QML: a NULL column reads as "".
        auto text = [](const Row &row, QStringView column) { return row.value(column).toString(); };
        for (const Row &row : rows) {
            found.append(QVariantMap{
                {QStringLiteral("id"), text(row, u"id")},
                {QStringLiteral("name"), text(row, u"name")},
                {QStringLiteral("cardCode"), text(row, u"card_code")},
                {QStringLiteral("photo_path"), text(row, u"photo_path")},
                {QStringLiteral("status"), text(row, u"status")},
                {QStringLiteral("plan_name"), text(row, u"plan_name")},
            });
        }
    } catch (const std::exception &e) {
        error = trelvo::errorText(e);
    }
    // A newer query has been asked meanwhile: its answer is the one to show.
    if (!self || ticket != m_ticket)
        co_return;
    m_results = found;
    m_error = error;
    m_loading = false;
    Q_EMIT resultsChanged();
    Q_EMIT loadingChanged();
}

} // namespace trelvo
