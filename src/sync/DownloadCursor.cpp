/*
 * Converts the stamps of the tables to one JSON text and back, and works out where the next
 * download begins. Each stamp is held in two forms: the server's text, handed back unchanged, and
 * its microseconds, used to compare and subtract.
 */
#include "sync/DownloadCursor.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace trelvo {

namespace {
constexpr QLatin1String kUserKey("user_id");
constexpr QLatin1String kTablesKey("server_updated_at");
} // namespace

DownloadCursor DownloadCursor::fromStored(const QString &stored, const QString &userId)
{
    DownloadCursor cursor;
    const QJsonObject json = QJsonDocument::fromJson(stored.toUtf8()).object();
    // Unreadable text gives an empty object, whose absent user id reads as an empty string.
    // Without the second test an empty userId would match it.
    if (json.value(kUserKey).toString() != userId || userId.isEmpty())
        return cursor;
    const QJsonObject tables = json.value(kTablesKey).toObject();
    for (auto it = tables.begin(); it != tables.end(); ++it) {
        // A stamp that does not parse is left out, so its table counts as having none.
        const QString text = it.value().toString();
        if (const auto stamp = Timestamp::parse(text))
            cursor.m_stamps.insert(it.key(), {text, stamp->microsSinceEpoch()});
    }
    return cursor;
}

QString DownloadCursor::toStored(const QString &userId) const
{
    QJsonObject tables;
    for (auto it = m_stamps.begin(); it != m_stamps.end(); ++it)
        tables.insert(it.key(), it->text);
    const QJsonObject json{{kUserKey, userId}, {kTablesKey, tables}};
    return QString::fromUtf8(QJsonDocument(json).toJson(QJsonDocument::Compact));
}

std::optional<QString> DownloadCursor::stamp(const QString &table) const
{
    const auto it = m_stamps.constFind(table);
    if (it == m_stamps.constEnd())
        return std::nullopt;
    return it->text;
}

std::optional<QString> DownloadCursor::lowerBound(const QString &table,
                                                  std::chrono::milliseconds overlap) const
{
    const auto it = m_stamps.constFind(table);
    if (it == m_stamps.constEnd())
        return std::nullopt;
    // With the default overlap, 60000 ms become 60,000,000 microseconds: a stamp of 10:00:30 UTC
    // gives 09:59:30.
    const qint64 back = std::chrono::microseconds(overlap).count();
    return Timestamp::fromMicrosSinceEpoch(it->micros - back, Timestamp::Zone::Utc).toString();
}

void DownloadCursor::advance(const QString &table, const QString &stampText, const Timestamp &stamp)
{
    // Compared as instants, since one moment can be written with different offsets. An equal or
    // older stamp changes nothing, so a table's stamp does not go back.
    auto it = m_stamps.find(table);
    if (it == m_stamps.end())
        m_stamps.insert(table, {stampText, stamp.microsSinceEpoch()});
    else if (stamp.microsSinceEpoch() > it->micros)
        *it = {stampText, stamp.microsSinceEpoch()};
}

} // namespace trelvo
