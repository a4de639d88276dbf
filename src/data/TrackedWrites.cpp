/*
 * Writes rows together with their change-tracking columns and reports which tables were touched. A
 * TrackedWrites call packs one TrackedTransaction operation into a lambda and passes it to
 * transaction(), which takes the stamp, runs the lambda on the database worker and announces the
 * tables afterwards. Inside, a write first adds the tracking columns, then goes to the connection,
 * and calls touched() last, so a write that throws does not list its table. clearDirty goes
 * straight to the database's own transaction, because it must neither stamp nor announce.
 */
#include "data/TrackedWrites.h"

#include "data/SqlConnection.h"

#include <QSettings>

#include <sqlite3.h>

namespace trelvo {

namespace {

const QString kUsers = QStringLiteral("users");

void stampUpdate(Row &row, const WriteStamp &stamp)
{
    row.set(QStringLiteral("dirty"), qint64(1));
    row.set(QStringLiteral("change_type"), changeTypeText(ChangeType::Update));
    row.set(QStringLiteral("updated_at"), stamp.updated_at);
}

QString idOf(const Row &row)
{
    const QVariant id = row.value(QStringLiteral("id"));
    // The check is strict: an id held as a number is refused, not converted to text. An empty
    // string passes.
    if (id.typeId() != QMetaType::QString)
        throw AppError(QStringLiteral("Cannot update a row without an id"));
    return id.toString();
}

} // namespace

QString changeTypeText(ChangeType type)
{
    switch (type) {
    case ChangeType::Insert:
        return QStringLiteral("insert");
    case ChangeType::Update:
        return QStringLiteral("update");
    case ChangeType::Delete:
        return QStringLiteral("delete");
    }
    // Reached only by a value outside the enumerators; the result is then a null string.
    return {};
}

WriteStamp WriteStamp::make(std::optional<QString> userId, const Timestamp &now)
{
    return {std::move(userId), now, now.toString()};
}

WriteStamp WriteStamp::current()
{
    // transaction() calls this while it builds the job, so the user and time are those of the
    // request, not of the moment the worker runs it.
    const QVariant userId = QSettings().value(QStringLiteral("userId"));
    std::optional<QString> id;
    // Signed out means a missing or null setting; a stored empty string still counts as an id.
    if (userId.isValid() && !userId.isNull())
        id = userId.toString();
    return make(std::move(id), Timestamp::now());
}

Row tracking::forInsert(const QString &table, Row row, const WriteStamp &stamp, Owner owner)
{
    // Overwrites a user_id already in the row, with NULL when nobody is signed in. For `users`, or
    // with Owner::FromRow, the row's own value is left alone.
    if (owner == Owner::SignedInUser && table != kUsers)
        row.set(QStringLiteral("user_id"), stamp.user_id ? QVariant(*stamp.user_id) : QVariant());
    row.set(QStringLiteral("dirty"), qint64(1));
    row.set(QStringLiteral("change_type"), changeTypeText(ChangeType::Insert));
    row.set(QStringLiteral("updated_at"), stamp.updated_at);
    // Set even if the row carries another value, so inserting over a soft-deleted row with the
    // same id makes it live again.
    row.set(QStringLiteral("is_deleted"), qint64(0));
    return row;
}

Row tracking::forUpdate(Row row, const WriteStamp &stamp)
{
    stampUpdate(row, stamp);
    return row;
}

void TrackedTransaction::touched(const QString &table)
{
    if (!m_changed.contains(table))
        m_changed.append(table);
}

qint64 TrackedTransaction::insert(const QString &table, Row row, Owner owner)
{
    const qint64 rowId = m_connection.insert(
        table, tracking::forInsert(table, std::move(row), m_stamp, owner), ConflictRule::ReplaceById);
    touched(table);
    return rowId;
}

qint64 TrackedTransaction::update(const QString &table, Row row)
{
    // The id must be copied out first, since the next statement moves the row away.
    const QString id = idOf(row);
    const qint64 changed = m_connection.update(table, tracking::forUpdate(std::move(row), m_stamp),
                                               QStringLiteral("id = ?"), {id});
    // The table is listed even when no row matched, so an update of an unknown id is still
    // announced.
    touched(table);
    return changed;
}

// `where` is used as given, so soft-deleted rows match too unless it excludes them.
qint64 TrackedTransaction::updateWhere(const QString &table, Row values, const QString &where,
                                       const QVariantList &args)
{
    const qint64 changed =
        m_connection.update(table, tracking::forUpdate(std::move(values), m_stamp), where, args);
    touched(table);
    return changed;
}

Row TrackedTransaction::deleteMarks() const
{
    return {
        {QStringLiteral("is_deleted"), qint64(1)},
        {QStringLiteral("dirty"), qint64(1)},
        {QStringLiteral("change_type"), changeTypeText(ChangeType::Delete)},
        {QStringLiteral("updated_at"), m_stamp.updated_at},
    };
}

qint64 TrackedTransaction::softDelete(const QString &table, const QString &id)
{
    // No is_deleted test here: deleting an already deleted row stamps it again, unlike
    // softDeleteWhere.
    const qint64 changed = m_connection.update(table, deleteMarks(), QStringLiteral("id = ?"), {id});
    touched(table);
    return changed;
}

// The parentheses added around `where` keep an OR together: with "a = ? OR b = ?" the is_deleted
// test must hold for both sides, not just for b.
qint64 TrackedTransaction::softDeleteWhere(const QString &table, const QString &where,
                                           const QVariantList &args)
{
    // Rows deleted before keep their stamp: nothing new to tell the backend.
    const qint64 changed =
        m_connection.update(table, deleteMarks(), QStringLiteral("(%1) AND is_deleted = 0").arg(where), args);
    touched(table);
    return changed;
}

qint64 TrackedTransaction::updateComputed(const QString &table, const QString &assignments,
                                          const QVariantList &assignmentArgs, const QString &where,
                                          const QVariantList &whereArgs)
{
    if (!m_connection.hasTable(table))
        throw DatabaseError(QStringLiteral("no such table: %1").arg(table), SQLITE_ERROR);
    // RETURNING 1 yields one result row per changed row, so the size of the result is the count.
    // The three texts go in through one arg() call, so a "%1" inside `where` is not replaced
    // again.
    const QString sql =
        QStringLiteral(
            "UPDATE \"%1\" SET %2, dirty = 1, change_type = ?, updated_at = ? WHERE %3 RETURNING 1")
            .arg(table, assignments, where);
    // Arguments follow the placeholders from left to right. "quantity = quantity - ?" with {2} and
    // "id = ?" with {"a"} binds 2, "update", the time, "a".
    QVariantList args = assignmentArgs;
    args << changeTypeText(ChangeType::Update) << m_stamp.updated_at;
    args << whereArgs;
    const qint64 changed = m_connection.rawQuery(sql, args).size();
    touched(table);
    return changed;
}

void TrackedWrites::announce(const QStringList &tables)
{
    for (const QString &table : tables)
        DataChanges::instance().notifyChanged(table);
}

// Plain functions returning the task: no lambda sits inside a co_await
// expression, which GCC 12 would destroy twice.
QCoro::Task<qint64> TrackedWrites::insert(QString table, Row row, Owner owner)
{
    return transaction([table = std::move(table), row = std::move(row), owner](TrackedTransaction &t) {
        return t.insert(table, row, owner);
    });
}

QCoro::Task<qint64> TrackedWrites::update(QString table, Row row)
{
    return transaction([table = std::move(table), row = std::move(row)](TrackedTransaction &t) {
        return t.update(table, row);
    });
}

QCoro::Task<qint64> TrackedWrites::softDelete(QString table, QString id)
{
    return transaction([table = std::move(table), id = std::move(id)](TrackedTransaction &t) {
        return t.softDelete(table, id);
    });
}

QCoro::Task<qint64> TrackedWrites::insertAll(QString table, QList<Row> rows, Owner owner)
{
    return transaction([table = std::move(table), rows = std::move(rows), owner](TrackedTransaction &t) {
        for (const Row &row : rows)
            t.insert(table, row, owner);
        // Counts the rows given: two rows with the same id count as 2 although the second replaces
        // the first. An empty list touches no table, so nothing is announced.
        return qint64(rows.size());
    });
}

QCoro::Task<qint64> TrackedWrites::clearDirty(QString table, QList<DirtyMark> marks)
{
    return m_database->transaction([table = std::move(table), marks = std::move(marks)](SqlConnection &c) {
        // Written through the plain connection; the tracked update would set dirty back to 1 and
        // change updated_at.
        const Row clean = {{QStringLiteral("dirty"), qint64(0)}};
        qint64 cleared = 0;
        // IS instead of = lets a null mark match a NULL column; "updated_at = NULL" is never true
        // in SQL.
        for (const DirtyMark &mark : marks)
            cleared += c.update(table, clean, QStringLiteral("id = ? AND updated_at IS ?"),
                                {mark.id, mark.updated_at});
        return cleared;
    });
}

} // namespace trelvo
