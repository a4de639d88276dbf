/*
 * Sends the signed-in account's dirty rows to the backend and remembers the ones it refuses, so
 * that they are not sent again until edited. For each table, rows are read in batches by id,
 * turned into JSON, upserted, and then lose their dirty mark if accepted. The refusals of all
 * tables sit in m_refusals and are stored under one preference key. They have to be loaded before
 * the first table goes up, or the first save would overwrite the stored list.
 */
#include "sync/SyncService.h"

#include "cloud/CloudClient.h"
#include "data/LocalDatabase.h"
#include "data/TrackedWrites.h"
#include "sync/FailureText.h"
#include "sync/SyncLog.h"
#include "sync/SyncTables.h"

#include <QJsonArray>

#include <exception>

namespace trelvo {

// The tables go up in the order of synctables::all(). An error in one leaves this loop, so the
// tables after it wait for another run. When signed out nothing is sent and nothing fails.
QCoro::Task<void> SyncService::uploadPhase()
{
    const std::optional<QString> userId = co_await m_preferences.userId();
    if (!userId)
        co_return;
    for (const QString &table : synctables::all())
        co_await uploadTable(table, *userId);
}

QCoro::Task<void> SyncService::loadRefusals(bool fullSync)
{
    const QString key = QString::fromLatin1(UploadRefusals::kPreferenceKey);
    if (fullSync) {
        // A full run sends every refused row once more.
        m_refusals.clear();
        // Counts as loaded although nothing was read: the empty list in memory is now the valid
        // one, even if removing the stored one fails.
        m_refusalsLoaded = true;
        co_await m_preferences.remove(key);
        co_return;
    }
    if (m_refusalsLoaded)
        co_return;
    const QVariant stored = co_await m_preferences.value(key);
    m_refusals = UploadRefusals::fromJson(stored.toByteArray());
    // Set only after the read, so a read that throws is tried again by the next call.
    m_refusalsLoaded = true;
}

// Builds the table's refusal list anew in `refused`: rows still held back plus rows refused now.
// After a complete pass, a refusal whose row was edited and accepted, or is no longer dirty, has
// dropped out by itself.
QCoro::Task<void> SyncService::uploadTable(QString table, QString userId)
{
    // "dirty = 1" as written, so the partial index of dirty rows serves it.
    const QString dirty = QStringLiteral("dirty = 1 AND %1 = ?").arg(synctables::ownerColumn(table));
    const QList<RefusedRow> before = m_refusals.rowsOf(table);
    // Rows refused before and unchanged since stay where they are, unsent.
    QList<RefusedRow> refused;
    qint64 seen = 0;
    qsizetype keptBack = 0;
    std::exception_ptr error;
    try {
        // How many go up: the dirty rows, less those refused before and
        // unchanged since (few, read by id).
        QueryOptions counting;
        counting.columns = {QStringLiteral("COUNT(*)")};
        counting.where = dirty;
        counting.args = {userId};
        const QList<Row> counted = co_await m_database.query(table, counting);
        // Only for the log line. With 12 dirty rows and 3 earlier refusals, one of them edited
        // since, the count is 12 - 2 = 10.
        qint64 sending = counted.isEmpty() ? 0 : counted.first().values().first().toLongLong();
        for (const RefusedRow &known : before) {
            QueryOptions one;
            one.columns = {QStringLiteral("id"), QStringLiteral("updated_at")};
            one.where = dirty + QStringLiteral(" AND id = ?");
            one.args = {userId, known.id};
            const QList<Row> found = co_await m_database.query(table, one);
            if (!found.isEmpty() && m_refusals.find(table, known.id, found.first().value(u"updated_at")))
                --sending;
        }
        if (sending > 0)
            synclog::line(QStringLiteral("Uploading %1 changes for table %2").arg(sending).arg(table));
        QString afterId;
        // Moving on by id is what ends the loop: refused rows stay dirty, so reading from the top
        // again would return them forever. An offset would skip rows, because accepted ones leave
        // the dirty set between reads.
        for (bool first = true;; first = false) {
            // One batch read at a time, in id order off that index, so the
            // rows held do not grow with the table.
            QueryOptions options;
            options.where = first ? dirty : dirty + QStringLiteral(" AND id > ?");
            options.args = {userId};
            if (!first)
                options.args.append(afterId);
            options.orderBy = QStringLiteral("id");
            options.limit = kUploadBatchSize;
            const QList<Row> batch = co_await m_database.query(table, options);
            if (batch.isEmpty())
                break;
            seen += batch.size();
            // Taken from the whole batch, held-back rows included, so the next read starts after
            // those too.
            afterId = batch.last().value(u"id").toString();
            QList<Row> rows;
            for (const Row &row : batch) {
                if (auto known =
                        m_refusals.find(table, row.value(u"id").toString(), row.value(u"updated_at"))) {
                    refused.append(*known);
                    ++keptBack;
                } else {
                    rows.append(row);
                }
            }
            if (!rows.isEmpty())
                co_await uploadRows(table, userId, rows, &refused);
            // A short batch is the last: 1200 rows are read as 500, 500 and 200. With exactly
            // 1000, a third, empty read ends the loop.
            if (batch.size() < kUploadBatchSize)
                break;
        }
    } catch (...) {
        // Kept for later because a handler cannot co_await, and the refusals gathered so far must
        // be stored before the error goes on.
        error = std::current_exception();
    }
    if (seen == 0)
        synclog::line(QStringLiteral("No changes to upload for table ") + table);
    if (keptBack > 0)
        synclog::line(QStringLiteral("Not sending %1 changes for table %2: refused by the server before")
                          .arg(keptBack)
                          .arg(table));
    if (error) {
        // The rows after the failure were not read: their refusals still hold.
        for (const RefusedRow &row : before) {
            if (!refused.contains(row))
                refused.append(row);
        }
    }
    if (refused != before) {
        m_refusals.replaceTable(table, refused);
        co_await m_preferences.setValue(QString::fromLatin1(UploadRefusals::kPreferenceKey),
                                        m_refusals.toJson());
    }
    if (error) {
        synclog::line(QStringLiteral("Error uploading ") + table + QStringLiteral(": ") + failureText(error));
        std::rethrow_exception(error);
    }
}

// A batch is cleared before the next is sent, so a later failure does not undo it. `refused`
// points into the awaiting caller's frame.
QCoro::Task<void> SyncService::uploadRows(QString table, QString userId, QList<Row> rows,
                                          QList<RefusedRow> *refused)
{
    const bool withPhotos = synctables::hasPhotos(table);
    TrackedWrites writes(m_database);
    for (qsizetype start = 0; start < rows.size(); start += kUploadBatchSize) {
        const qsizetype end = std::min(rows.size(), start + kUploadBatchSize);
        QJsonArray body;
        // The union of the keys of the batch's rows: rows with {id, name} and {id, note} give id,
        // name, note.
        QStringList columns;
        QList<DirtyMark> marks;
        marks.reserve(end - start);
        for (qsizetype i = start; i < end; ++i) {
            const Row &row = rows.at(i);
            Row form = row.without(rowjson::localOnlyColumns());
            if (withPhotos)
                form = co_await m_photos.uploadPhoto(table, form, userId);
            const QJsonObject json = rowjson::uploadForm(form);
            for (auto it = json.begin(); it != json.end(); ++it) {
                if (!columns.contains(it.key()))
                    columns.append(it.key());
            }
            body.append(json);
            // Appended in step with `body`, since sendBatch pairs the two by index. The stamp is
            // the one read with the row, which lets clearDirty notice a later edit.
            marks.append({row.value(u"id").toString(), row.value(u"updated_at")});
        }
        // If this throws, the whole batch stays dirty, including halves already accepted. They are
        // upserted again next time.
        const QList<RefusedRow> refusedHere = co_await sendBatch(table, body, columns, marks);
        for (const RefusedRow &row : refusedHere) {
            synclog::line(QStringLiteral("Row refused by the server: table %1, id %2: %3")
                              .arg(table, row.id, row.reason));
            marks.removeIf([&row](const DirtyMark &mark) { return mark.id == row.id; });
        }
        // Handed over before the marks are cleared, so a failing clear does not lose them.
        refused->append(refusedHere);
        // Rows edited since they were read keep their mark for the next run;
        // refused rows keep theirs until they are mended.
        co_await writes.clearDirty(table, marks);
    }
}

// `body` must not be empty, and `marks` must match it index by index. One bad row among 8 costs 7
// requests: the 8, then two each of 4, 2 and 1. Errors that are not about a row's values are
// passed on without splitting.
QCoro::Task<QList<RefusedRow>> SyncService::sendBatch(QString table, QJsonArray body, QStringList columns,
                                                      QList<DirtyMark> marks)
{
    QString reason;
    try {
        co_await m_cloud.upsert(table, body, columns);
        co_return QList<RefusedRow>();
    } catch (const CloudError &e) {
        if (!UploadRefusals::isRowRefusal(e))
            throw;
        reason = e.message();
    }
    if (body.size() == 1) {
        // Keeps the stamp of the version that was refused: once an edit changes it, uploadTable no
        // longer finds a match and sends the row.
        const RefusedRow alone{table, marks.first().id, marks.first().updated_at, reason};
        co_return QList<RefusedRow>{alone};
    }
    // Halves until the refused rows stand alone: a few more requests for
    // each refused row, none for a batch that goes through.
    const qsizetype half = body.size() / 2;
    // With at least two rows here neither half is empty, so the recursion ends: 5 rows split into
    // 2 and 3.
    QJsonArray firstRows;
    QJsonArray lastRows;
    for (qsizetype i = 0; i < body.size(); ++i)
        (i < half ? firstRows : lastRows).append(body.at(i));
    QList<RefusedRow> refused = co_await sendBatch(table, firstRows, columns, marks.mid(0, half));
    refused += co_await sendBatch(table, lastRows, columns, marks.mid(half));
    co_return refused;
}

} // namespace trelvo
