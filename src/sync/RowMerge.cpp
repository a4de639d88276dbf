#include "sync/RowMerge.h"

#include "common/AppError.h"
#include "data/SqlConnection.h"

#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>

namespace trelvo {

namespace {

const QString kId = QStringLiteral("id");
const QString kUpdatedAt = QStringLiteral("updated_at");
const QString kIsDeleted = QStringLiteral("is_deleted");
const QString kDirty = QStringLiteral("dirty");

QString describe(const QJsonValue &value)
{
    if (value.isString())
        return value.toString();
    if (value.isNull() || value.isUndefined())
        return QStringLiteral("null");
    return QString::fromUtf8(QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact)).mid(1).chopped(1);
}

bool isDeletedValue(const QJsonValue &value)
{
    if (value.isBool())
        return value.toBool();
    if (value.isDouble())
        return value.toDouble() == 1.0;
    return value.isString() && value.toString() == QLatin1String("1");
}

// A local row's time; one without a readable updated_at counts as the start of
// 1970, local time.
Timestamp localTime(const QVariant &value)
{
    if (!value.isNull()) {
        if (const auto parsed = Timestamp::parse(value.toString()))
            return *parsed;
    }
    static const Timestamp epoch = Timestamp::fromFields({}, Timestamp::Zone::Local);
    return epoch;
}

QString quotedTable(const QString &table)
{
    QString text = table;
    text.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// The downloaded row as the local table stores it, in the table's column
// order, with dirty = 0. The columns that never leave a PC are not taken.
Row localRow(const QJsonObject &json, const LocalColumns &columns, bool withId)
{
    QStringList names;
    QVariantList values;
    names.reserve(columns.names.size());
    values.reserve(columns.names.size());
    for (qsizetype i = 0; i < columns.names.size(); ++i) {
        const QString &column = columns.names.at(i);
        if ((!withId && column == kId) || rowjson::localOnlyColumns().contains(column))
            continue;
        const auto it = json.constFind(column);
        if (it == json.constEnd())
            continue;
        names.append(column);
        values.append(rowjson::fromJson(*it, columns.affinities.at(i)));
    }
    names.append(kDirty);
    values.append(qint64(0));
    return Row(std::move(names), std::move(values));
}

} // namespace

PageSummary checkDownloadedPage(const QJsonArray &page, const LocalColumns &columns)
{
    const QString &table = columns.table;
    if (columns.isEmpty())
        throw AppError(QStringLiteral("The local database has no table %1").arg(table));
    PageSummary summary;
    summary.rows = page.size();
    bool first = true;
    for (const QJsonValue &value : page) {
        if (!value.isObject())
            throw AppError(QStringLiteral("The server sent a row of table %1 that is not an object").arg(table));
        const QJsonObject row = value.toObject();
        const QJsonValue id = row.value(kId);
        if (!id.isString() || id.toString().isEmpty())
            throw AppError(QStringLiteral("The server sent a row of table %1 without an id").arg(table));
        const QString rowId = id.toString();
        for (auto it = row.begin(); it != row.end(); ++it) {
            if (it.key() != rowjson::kServerStamp && columns.indexOf(it.key()) < 0)
                throw AppError(QStringLiteral("The server sent column \"%1\" for table %2, which the local table does not have")
                                   .arg(it.key(), table));
        }
        const QJsonValue updatedAt = row.value(kUpdatedAt);
        if (!updatedAt.isString() || !Timestamp::parse(updatedAt.toString()))
            throw AppError(QStringLiteral("Row %1 of table %2 from the server has no valid updated_at: %3")
                               .arg(rowId, table, describe(updatedAt)));
        const QJsonValue stampValue = row.value(rowjson::kServerStamp);
        const auto stamp = stampValue.isString() ? Timestamp::parse(stampValue.toString()) : std::nullopt;
        if (!stamp)
            throw AppError(QStringLiteral("Row %1 of table %2 from the server has no valid server_updated_at: %3")
                               .arg(rowId, table, describe(stampValue)));
        if (first || stamp->isAfter(summary.maxStamp)) {
            summary.maxStamp = *stamp;
            summary.maxStampText = stampValue.toString();
        }
        first = false;
        summary.lastStampText = stampValue.toString();
        summary.lastId = rowId;
    }
    return summary;
}

MergeCounts mergeDownloadedRows(SqlConnection &connection, const QJsonArray &page, const LocalColumns &columns)
{
    const QString &table = columns.table;
    if (!connection.hasTable(table))
        throw AppError(QStringLiteral("The local database has no table %1").arg(table));

    // The local rows' times, in one statement for the page.
    QJsonArray ids;
    for (const QJsonValue &value : page)
        ids.append(value.toObject().value(kId));
    QHash<QString, QVariant> localTimes;
    const QString lookup = QStringLiteral("SELECT id, updated_at FROM %1 WHERE id IN (SELECT value FROM json_each(?))")
                               .arg(quotedTable(table));
    for (const Row &row : connection.rawQuery(lookup, {QString::fromUtf8(QJsonDocument(ids).toJson(QJsonDocument::Compact))}))
        localTimes.insert(row.values().at(0).toString(), row.values().at(1));

    MergeCounts counts;
    for (const QJsonValue &value : page) {
        const QJsonObject json = value.toObject();
        const QString id = json.value(kId).toString();
        const QString updatedText = json.value(kUpdatedAt).toString();
        const bool deleted = isDeletedValue(json.value(kIsDeleted));
        const auto local = localTimes.constFind(id);

        if (local != localTimes.constEnd()) {
            // The same text is the same instant (a row this PC sent or already has).
            if (local->toString() == updatedText || !Timestamp::parse(updatedText)->isAfter(localTime(*local))) {
                ++counts.ignored;
                continue;
            }
            if (deleted) {
                const Row mark = {{kIsDeleted, qint64(1)}, {kDirty, qint64(0)}, {kUpdatedAt, updatedText}};
                connection.update(table, mark, QStringLiteral("id = ?"), {id});
                ++counts.deleted;
            } else {
                connection.update(table, localRow(json, columns, false), QStringLiteral("id = ?"), {id});
                ++counts.updated;
            }
            // A later row of the same id in this page compares with this one.
            localTimes[id] = updatedText;
            continue;
        }

        if (deleted) {
            ++counts.ignored;
            continue;
        }
        connection.insert(table, localRow(json, columns, true), ConflictRule::ReplaceById);
        localTimes.insert(id, updatedText);
        ++counts.inserted;
    }
    return counts;
}

} // namespace trelvo
