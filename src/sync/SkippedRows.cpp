#include "sync/SkippedRows.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace trelvo {

namespace {

const QLatin1String kAccount("account");
const QLatin1String kRows("rows");

// Ids are UUIDs; one from the server may be of any length, and the list is
// stored with the preferences.
constexpr qsizetype kKeptIdLength = 256;

QString kept(const QString &id)
{
    return id.left(kKeptIdLength);
}

} // namespace

void SkippedRows::add(const QString &table, const QString &id)
{
    m_ids[table].insert(kept(id));
}

bool SkippedRows::remove(const QString &table, const QString &id)
{
    const auto ids = m_ids.find(table);
    if (ids == m_ids.end() || !ids->remove(kept(id)))
        return false;
    if (ids->isEmpty())
        m_ids.erase(ids);
    return true;
}

qsizetype SkippedRows::count() const
{
    qsizetype total = 0;
    for (const QSet<QString> &ids : m_ids)
        total += ids.size();
    return total;
}

QByteArray SkippedRows::toJson(const QString &account) const
{
    QJsonObject rows;
    for (auto it = m_ids.cbegin(); it != m_ids.cend(); ++it) {
        QStringList ids(it->cbegin(), it->cend());
        std::sort(ids.begin(), ids.end());
        rows.insert(it.key(), QJsonArray::fromStringList(ids));
    }
    return QJsonDocument(QJsonObject{{kAccount, account}, {kRows, rows}}).toJson(QJsonDocument::Compact);
}

SkippedRows SkippedRows::fromJson(const QByteArray &json, const QString &account)
{
    SkippedRows skipped;
    const QJsonObject stored = QJsonDocument::fromJson(json).object();
    if (stored.value(kAccount).toString() != account)
        return skipped;
    const QJsonObject rows = stored.value(kRows).toObject();
    for (auto it = rows.begin(); it != rows.end(); ++it) {
        for (const QJsonValue &id : it.value().toArray()) {
            if (id.isString())
                skipped.add(it.key(), id.toString());
        }
    }
    return skipped;
}

} // namespace trelvo
