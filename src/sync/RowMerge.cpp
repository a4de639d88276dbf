#include "sync/RowMerge.h"

#include "common/AppError.h"
#include "data/SqlConnection.h"

#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <sqlite3.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

namespace trelvo {

namespace {

const QString kId = QStringLiteral("id");
const QString kUpdatedAt = QStringLiteral("updated_at");
const QString kIsDeleted = QStringLiteral("is_deleted");
const QString kDirty = QStringLiteral("dirty");
const QString kLockers = QStringLiteral("lockers");

// Two PCs may each add a locker of the same name while offline: the backend
// keeps both rows, the local file allows one live locker per name and user.
bool isLockerNameClash(const DatabaseError &error)
{
    return error.code() == SQLITE_CONSTRAINT_UNIQUE &&
           error.message().contains(QLatin1String("index 'idx_lockers_unique_name_active'"));
}

// Runs one row's write. For lockers it runs in a savepoint so that a name
// clash undoes that row alone and the rest of the page is still merged;
// false when the row was left out for it.
template <typename Write> bool writeRow(SqlConnection &connection, bool lockers, Write &&write)
{
    if (!lockers) {
        write();
        return true;
    }
    try {
        connection.transaction([&write](SqlConnection &) { write(); });
    } catch (const DatabaseError &error) {
        if (!isLockerNameClash(error))
            throw;
        return false;
    }
    return true;
}

QString describe(const QJsonValue &value)
{
    if (value.isString())
        return value.toString();
    if (value.isNull() || value.isUndefined())
        return QStringLiteral("null");
    return QString::fromUtf8(QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact))
        .mid(1)
        .chopped(1);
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

// Why a row's updated_at cannot be compared, as a record reader would say it.
QString noTimestamp(const QString &table, const QJsonValue &value)
{
    QString shown = describe(value);
    if (value.isString())
        shown = QLatin1Char('"') + (shown.size() > 40 ? shown.left(40) + QStringLiteral("...") : shown) +
                QLatin1Char('"');
    return QStringLiteral("Format error in %1.updated_at: %2 is not an ISO-8601 timestamp").arg(table, shown);
}

QString quotedName(const QString &table)
{
    QString text = table;
    text.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// Whether a text is a timestamp the merge can read. A text without a zone
// reads as local time, whose conversion asks the system for the zone's offset
// (slow, and checked for every row of a page); the same text with "Z" has the
// same form and reads without it. Texts with a zone, and a bare date, fail the
// quick form and are read whole.
bool isReadableTime(const QString &text)
{
    QString utc;
    utc.reserve(text.size() + 1);
    utc.append(text).append(QLatin1Char('Z'));
    return Timestamp::parse(utc) || Timestamp::parse(text);
}

// The columns of the local table a downloaded row fills, as positions in
// LocalColumns; dirty is written by the merge itself.
QList<qsizetype> filledColumns(const QJsonObject &json, const LocalColumns &columns)
{
    QList<qsizetype> filled;
    filled.reserve(columns.names.size());
    for (qsizetype i = 0; i < columns.names.size(); ++i) {
        const QString &column = columns.names.at(i);
        if (!rowjson::localOnlyColumns().contains(column) && json.contains(column))
            filled.append(i);
    }
    return filled;
}

// Whether the row fills exactly these columns.
bool sameColumns(const QJsonObject &json, const QList<qsizetype> &filled, const LocalColumns &columns)
{
    qsizetype found = 0;
    for (const qsizetype i : filled) {
        if (!json.contains(columns.names.at(i)))
            return false;
        ++found;
    }
    // The row's other keys are the stamp and the columns that never arrive.
    qsizetype others = json.contains(rowjson::kServerStamp) ? 1 : 0;
    for (const QString &column : rowjson::localOnlyColumns())
        others += json.contains(column) ? 1 : 0;
    return found + others == json.size();
}

} // namespace

// An insert of new rows of one set of columns, prepared once for a page; a
// row whose id is here already is left as it is, for the merge rule to
// decide. Column names come from the local table, never from the downloaded
// row.
class RowMerger::Insert
{
public:
    Insert(SqlConnection &connection, const LocalColumns &columns, QList<qsizetype> filled)
        : m_db(connection.handle()), m_filled(std::move(filled))
    {
        QString sql = QStringLiteral("INSERT INTO ") + quotedName(columns.table) + QLatin1String(" (");
        m_names.reserve(m_filled.size());
        for (const qsizetype i : std::as_const(m_filled)) {
            m_names.append(columns.names.at(i));
            sql += quotedName(columns.names.at(i)) + QLatin1String(", ");
        }
        sql += QLatin1String("\"dirty\") VALUES (");
        for (qsizetype i = 0; i < m_filled.size(); ++i)
            sql += QLatin1String("?, ");
        sql += QLatin1String("0) ON CONFLICT(\"id\") DO NOTHING");
        const QByteArray utf8 = sql.toUtf8();
        sqlite3_stmt *stmt = nullptr;
        if (sqlite3_prepare_v2(m_db, utf8.constData(), int(utf8.size()), &stmt, nullptr) != SQLITE_OK)
            fail();
        m_stmt.reset(stmt);
    }

    const QList<qsizetype> &filled() const { return m_filled; }
    const QStringList &names() const { return m_names; }

    // The values of the filled columns, in their order (RowCheck::read).
    // False when a row of that id is here already: nothing was written.
    bool insert(const QVariantList &values)
    {
        sqlite3_stmt *stmt = m_stmt.get();
        for (qsizetype n = 0; n < m_filled.size(); ++n)
            bind(int(n) + 1, values.at(n));
        if (sqlite3_step(stmt) != SQLITE_DONE) {
            const DatabaseError error = lastError(); // before the reset clears it
            sqlite3_reset(stmt);
            throw error;
        }
        sqlite3_reset(stmt);
        return sqlite3_changes(m_db) > 0;
    }

private:
    struct Finalize
    {
        void operator()(sqlite3_stmt *stmt) const { sqlite3_finalize(stmt); }
    };

    DatabaseError lastError() const
    {
        return DatabaseError(QString::fromUtf8(sqlite3_errmsg(m_db)), sqlite3_extended_errcode(m_db));
    }
    [[noreturn]] void fail() const { throw lastError(); }

    // fromJson gives NULL, an integer, a double or a text.
    void bind(int index, const QVariant &value)
    {
        sqlite3_stmt *stmt = m_stmt.get();
        int rc;
        switch (value.typeId()) {
        case QMetaType::LongLong:
            rc = sqlite3_bind_int64(stmt, index, value.toLongLong());
            break;
        case QMetaType::Double:
            rc = sqlite3_bind_double(stmt, index, value.toDouble());
            break;
        case QMetaType::QString: {
            const QByteArray text = value.toString().toUtf8();
            rc = sqlite3_bind_text64(stmt, index, text.constData(), sqlite3_uint64(text.size()),
                                     SQLITE_TRANSIENT, SQLITE_UTF8);
            break;
        }
        default:
            rc = sqlite3_bind_null(stmt, index);
            break;
        }
        if (rc != SQLITE_OK)
            fail();
    }

    sqlite3 *m_db;
    QList<qsizetype> m_filled;
    QStringList m_names;
    std::unique_ptr<sqlite3_stmt, Finalize> m_stmt;
};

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
            throw AppError(
                QStringLiteral("The server sent a row of table %1 that is not an object").arg(table));
        const QJsonObject row = value.toObject();
        const QJsonValue id = row.value(kId);
        if (!id.isString() || id.toString().isEmpty())
            throw AppError(QStringLiteral("The server sent a row of table %1 without an id").arg(table));
        const QString rowId = id.toString();
        // Every key is a local column (or the stamp) when the local columns
        // found in the row account for all its keys.
        qsizetype known = row.contains(rowjson::kServerStamp) ? 1 : 0;
        for (const QString &column : columns.names)
            known += row.contains(column) ? 1 : 0;
        if (known != row.size()) {
            for (auto it = row.begin(); it != row.end(); ++it) {
                if (it.key() != rowjson::kServerStamp && columns.indexOf(it.key()) < 0)
                    throw AppError(
                        QStringLiteral(
                            "The server sent column \"%1\" for table %2, which the local table does not have")
                            .arg(it.key(), table));
            }
        }
        const QJsonValue stampValue = row.value(rowjson::kServerStamp);
        const auto stamp = stampValue.isString() ? Timestamp::parse(stampValue.toString()) : std::nullopt;
        if (!stamp)
            throw AppError(
                QStringLiteral("Row %1 of table %2 from the server has no valid server_updated_at: %3")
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

MergeCounts mergeDownloadedRows(SqlConnection &connection, const QJsonArray &page,
                                const LocalColumns &columns)
{
    RowMerger merger(connection, columns);
    merger.merge(page);
    return merger.counts();
}

RowMerger::RowMerger(SqlConnection &connection, const LocalColumns &columns)
    : m_connection(connection), m_columns(columns), m_check(columns)
{
    if (!connection.hasTable(columns.table))
        throw AppError(QStringLiteral("The local database has no table %1").arg(columns.table));
}

RowMerger::~RowMerger() = default;

void RowMerger::merge(const QJsonArray &page)
{
    SqlConnection &connection = m_connection;
    const LocalColumns &columns = m_columns;
    const QString &table = columns.table;

    // Local times read up front, in one statement for the rows from `from`
    // on. Lockers always read them: a locker's insert may clash on its name,
    // and the clash is only told apart from an id already here by knowing
    // which ids are here.
    QHash<QString, QVariant> localTimes;
    const auto readAhead = [&](qsizetype from) {
        QJsonArray ids;
        for (qsizetype i = from; i < page.size(); ++i)
            ids.append(page.at(i).toObject().value(kId));
        localTimes.reserve(ids.size());
        const QString lookup =
            QStringLiteral("SELECT id, updated_at FROM %1 WHERE id IN (SELECT value FROM json_each(?))")
                .arg(quotedName(table));
        for (const Row &row : connection.rawQuery(
                 lookup, {QString::fromUtf8(QJsonDocument(ids).toJson(QJsonDocument::Compact))}))
            localTimes.insert(row.values().at(0).toString(), row.values().at(1));
    };
    const bool lockers = table == kLockers;
    bool readFirst = lockers;
    if (readFirst)
        readAhead(0);
    const QString storedTime =
        QStringLiteral("SELECT updated_at FROM %1 WHERE id = ?").arg(quotedName(table));
    qsizetype tried = 0;
    qsizetype here = 0;

    MergeCounts &counts = m_counts;
    std::unique_ptr<Insert> &insert = m_insert;
    // Where this page's unreadable rows stand in it.
    const qsizetype firstUnreadable = counts.unreadable.size();
    QList<qsizetype> unreadableAt;
    const auto statementFor = [&](const QJsonObject &json) -> Insert & {
        // Rows of a page mostly fill the same columns: one statement serves them.
        if (!insert || !sameColumns(json, insert->filled(), columns))
            insert = std::make_unique<Insert>(connection, columns, filledColumns(json, columns));
        return *insert;
    };
    for (qsizetype i = 0; i < page.size(); ++i) {
        const QJsonObject json = page.at(i).toObject();
        const QString id = json.value(kId).toString();
        const QJsonValue updatedValue = json.value(kUpdatedAt);
        const QString updatedText = updatedValue.toString();
        if (!updatedValue.isString() || !isReadableTime(updatedText)) {
            counts.unreadable.append({id, noTimestamp(table, updatedValue)});
            unreadableAt.append(i);
            continue;
        }
        const bool deleted = isDeletedValue(json.value(kIsDeleted));

        // A live row is checked when it is about to be written, with the
        // values it will be written with; a deleted one only marks a local row.
        Insert *statement = nullptr;
        RowCheck::Result stored;
        const auto readable = [&] {
            if (statement)
                return true;
            Insert &chosen = statementFor(json);
            stored = m_check.read(json, chosen.filled(), chosen.names());
            if (!stored.problem.isEmpty()) {
                counts.unreadable.append({id, stored.problem});
                unreadableAt.append(i);
                return false;
            }
            statement = &chosen;
            return true;
        };

        // Most rows already here (a full run over a PC that has them): one
        // lookup for the rest of the page costs less than a try for each.
        if (!readFirst && tried >= 64 && here * 4 > tried) {
            readAhead(i);
            readFirst = true;
        }
        std::optional<QVariant> local;
        if (readFirst) {
            if (const auto found = localTimes.constFind(id); found != localTimes.constEnd())
                local = *found;
        } else {
            // Nearly every downloaded row of a first sync is new here: the
            // insert finds out by itself, with one walk of the id index
            // instead of a lookup before it.
            ++tried;
            if (!deleted) {
                if (!readable())
                    continue;
                if (statement->insert(stored.values)) {
                    ++counts.inserted;
                    continue;
                }
            }
            const QList<Row> found = connection.rawQuery(storedTime, {id});
            if (!found.isEmpty()) {
                local = found.first().values().at(0);
                ++here;
            }
        }

        if (local) {
            // The same text is the same instant (a row this PC sent or already has).
            if (local->toString() == updatedText ||
                !Timestamp::parse(updatedText)->isAfter(localTime(*local))) {
                ++counts.ignored;
                continue;
            }
            if (deleted) {
                // Marking a row deleted takes it out of the name rule: never a clash.
                const Row mark = {{kIsDeleted, qint64(1)}, {kDirty, qint64(0)}, {kUpdatedAt, updatedText}};
                connection.update(table, mark, QStringLiteral("id = ?"), {id});
                ++counts.deleted;
            } else {
                if (!readable())
                    continue;
                Row values(statement->names(), stored.values);
                values.remove(kId);
                values.set(kDirty, qint64(0));
                // A rename (or a row brought back) may take a name another live locker has here.
                const auto write = [&] { connection.update(table, values, QStringLiteral("id = ?"), {id}); };
                if (!writeRow(connection, lockers, write)) {
                    counts.skippedLockers.append(id);
                    continue;
                }
                ++counts.updated;
            }
            // A later row of the same id in this page compares with this one.
            if (readFirst)
                localTimes[id] = updatedText;
            continue;
        }

        if (deleted) {
            ++counts.ignored;
            continue;
        }
        if (!readable())
            continue;
        if (!writeRow(connection, lockers, [&] { statement->insert(stored.values); })) {
            counts.skippedLockers.append(id);
            continue;
        }
        localTimes.insert(id, updatedText);
        ++counts.inserted;
    }
    if (!unreadableAt.isEmpty())
        keepUnmended(page, firstUnreadable, unreadableAt);
}

void RowMerger::keepUnmended(const QJsonArray &page, qsizetype first, const QList<qsizetype> &positions)
{
    // A later row of the same id that was not left out (the row mended on
    // the server) settles it.
    QHash<QString, qsizetype> last;
    for (qsizetype i = 0; i < page.size(); ++i)
        last.insert(page.at(i).toObject().value(kId).toString(), i);
    const QSet<qsizetype> left(positions.cbegin(), positions.cend());
    QList<UnreadableRow> &rows = m_counts.unreadable;
    QList<UnreadableRow> kept = rows.first(first);
    for (qsizetype k = 0; k < positions.size(); ++k) {
        const UnreadableRow &row = rows.at(first + k);
        const qsizetype lastAt = last.value(row.id);
        if (lastAt > positions.at(k) && !left.contains(lastAt))
            continue;
        kept.append(row);
    }
    rows = std::move(kept);
}

void RowMerger::mergeInIdOrder(const QList<QJsonArray> &pages)
{
    // A locker renamed in one row may free the name that a later row takes:
    // lockers keep the server's order (a gym has a few hundred of them).
    if (m_columns.table == kLockers) {
        for (const QJsonArray &page : pages)
            merge(page);
        return;
    }
    struct Ref
    {
        QString id;
        QJsonValue row;
    };
    std::vector<Ref> refs;
    qsizetype total = 0;
    for (const QJsonArray &page : pages)
        total += page.size();
    refs.reserve(size_t(total));
    for (const QJsonArray &page : pages) {
        for (const QJsonValue &row : page)
            refs.push_back({row.toObject().value(kId).toString(), row});
    }
    // Stable: a later row of the same id still compares with the earlier one.
    std::stable_sort(refs.begin(), refs.end(), [](const Ref &a, const Ref &b) { return a.id < b.id; });
    QJsonArray ordered;
    for (Ref &ref : refs)
        ordered.append(std::move(ref.row));
    merge(ordered);
}

} // namespace trelvo
