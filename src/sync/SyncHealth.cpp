#include "sync/SyncHealth.h"

#include "data/DataChanges.h"
#include "data/LocalDatabase.h"
#include "data/SqlConnection.h"
#include "data/Timestamp.h"
#include "sync/SyncService.h"
#include "sync/SyncTables.h"

namespace trelvo {

namespace {

QDateTime storedTime(const QVariant &value)
{
    const std::optional<Timestamp> parsed = Timestamp::parse(value.toString());
    return parsed ? parsed->toDateTime() : QDateTime();
}

} // namespace

SyncHealth &SyncHealth::instance()
{
    static SyncHealth *health = [] {
        auto *created = new SyncHealth(SyncService::instance(), DataChanges::instance());
        created->refresh();
        return created;
    }();
    return *health;
}

SyncHealth *SyncHealth::create(QQmlEngine *, QJSEngine *)
{
    SyncHealth *health = &instance();
    QJSEngine::setObjectOwnership(health, QJSEngine::CppOwnership);
    return health;
}

SyncHealth::SyncHealth(SyncService &service, DataChanges &changes, QObject *parent)
    : QObject(parent), m_service(service)
{
    connect(&service, &SyncService::isOnlineChanged, this, &SyncHealth::changed);
    connect(&service, &SyncService::isSyncingChanged, this, &SyncHealth::changed);
    connect(&service, &SyncService::runFinished, this, [this](const QString &error) { recordRun(error); });
    connect(&changes, &DataChanges::changed, this, &SyncHealth::scheduleRecount);
}

QString SyncHealth::state() const
{
    if (m_service.isSyncing())
        return QStringLiteral("syncing");
    if (!m_service.isOnline())
        return QStringLiteral("offline");
    if (m_lastErrorAt.isValid() && (!m_lastSuccessAt.isValid() || m_lastErrorAt > m_lastSuccessAt))
        return QStringLiteral("failing");
    return QStringLiteral("synced");
}

int SyncHealth::pendingChanges() const
{
    qint64 total = 0;
    for (qint64 count : m_pending)
        total += count;
    return int(std::min<qint64>(total, std::numeric_limits<int>::max()));
}

QVariantList SyncHealth::pendingByTable() const
{
    QVariantList list;
    for (const QString &table : synctables::all()) {
        const qint64 count = m_pending.value(table);
        if (count > 0)
            list.append(QVariantMap{{QStringLiteral("table"), table}, {QStringLiteral("count"), count}});
    }
    return list;
}

QCoro::Task<void> SyncHealth::refresh()
{
    co_await loadStored();
    co_await recount(synctables::all());
}

void SyncHealth::scheduleRecount(const QString &table)
{
    if (!synctables::all().contains(table))
        return;
    m_toRecount.insert(table);
    if (m_recountQueued)
        return;
    m_recountQueued = true;
    // A burst of writes (a sale touches two tables) is counted once.
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_recountQueued = false;
            recount(QStringList(m_toRecount.begin(), m_toRecount.end()));
            m_toRecount.clear();
        },
        Qt::QueuedConnection);
}

QCoro::Task<void> SyncHealth::recount(QStringList tables)
{
    QHash<QString, qint64> counts;
    try {
        auto count = [tables](SqlConnection &c) {
            QHash<QString, qint64> found;
            for (const QString &table : tables) {
                // Table names come from the fixed list of synced tables.
                const QList<Row> rows =
                    c.rawQuery(QStringLiteral("SELECT COUNT(*) FROM \"%1\" WHERE dirty = 1").arg(table));
                found.insert(table, rows.isEmpty() ? 0 : rows.first().values().value(0).toLongLong());
            }
            return found;
        };
        counts = co_await m_service.database().run(std::move(count));
    } catch (const std::exception &) {
        co_return; // a database that cannot be read keeps the last counts
    }
    bool moved = false;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (m_pending.value(it.key()) != it.value()) {
            m_pending.insert(it.key(), it.value());
            moved = true;
        }
    }
    if (moved)
        Q_EMIT changed();
}

QCoro::Task<void> SyncHealth::loadStored()
{
    SyncPreferences &prefs = m_service.preferences();
    m_lastSuccessAt = storedTime(co_await prefs.value(QString::fromLatin1(kLastSuccessKey)));
    m_lastError = (co_await prefs.value(QString::fromLatin1(kLastErrorKey))).toString();
    m_lastErrorAt = storedTime(co_await prefs.value(QString::fromLatin1(kLastErrorAtKey)));
    Q_EMIT changed();
    co_await countSkipped();
}

QCoro::Task<void> SyncHealth::countSkipped()
{
    const qsizetype count = co_await m_service.skippedRowCount();
    const int shown = int(std::min<qsizetype>(count, std::numeric_limits<int>::max()));
    if (shown == m_skippedRows)
        co_return;
    m_skippedRows = shown;
    Q_EMIT changed();
}

QCoro::Task<void> SyncHealth::recordRun(QString error)
{
    const Timestamp now = Timestamp::now();
    SyncPreferences &prefs = m_service.preferences();
    if (error.isEmpty()) {
        m_lastSuccessAt = now.toDateTime();
        Q_EMIT changed();
        co_await prefs.setValue(QString::fromLatin1(kLastSuccessKey), now.toString());
    } else {
        m_lastError = error;
        m_lastErrorAt = now.toDateTime();
        Q_EMIT changed();
        co_await prefs.setValue(QString::fromLatin1(kLastErrorKey), error);
        co_await prefs.setValue(QString::fromLatin1(kLastErrorAtKey), now.toString());
    }
    co_await countSkipped();
    co_await recount(synctables::all());
}

} // namespace trelvo
