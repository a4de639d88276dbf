#include "data/queries/LiveCount.h"

#include "data/SqlConnection.h"
#include "data/queries/PagedQuery.h"

#include <QHash>

#include <optional>

namespace trelvo::queries {

namespace {

// A table's live count, with the highest rowid it has seen.
struct Kept
{
    std::optional<qint64> count;
    qint64 maxRowid = 0;
    qint64 dataVersion = -1;
};

struct LiveCounts
{
    QHash<QString, Kept> tables;
};

qint64 maxRowid(SqlConnection &c, const QString &table)
{
    return countFrom(c.rawQuery(QStringLiteral("SELECT MAX(rowid) FROM ") + table));
}

} // namespace

qint64 liveRowCount(SqlConnection &c, const QString &table)
{
    Kept &kept = c.attached<LiveCounts>().tables[table];
    const std::optional<QList<qint64>> written = c.takeWrites(table, "live count", 4096);
    // data_version moves when another connection to the file committed.
    const qint64 dataVersion = countFrom(c.rawQuery(QStringLiteral("PRAGMA data_version")));
    QList<qint64> added;
    bool recount = !kept.count || !written || dataVersion != kept.dataVersion;
    kept.dataVersion = dataVersion;
    if (!recount) {
        for (const qint64 rowid : *written) {
            // A row counted before may have been deleted or revived: count again.
            if (rowid <= kept.maxRowid) {
                recount = true;
                break;
            }
            if (!added.contains(rowid))
                added << rowid;
        }
    }
    if (recount) {
        kept.count =
            countFrom(c.rawQuery(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE is_deleted = 0").arg(table)));
        kept.maxRowid = maxRowid(c, table);
    } else if (!added.isEmpty()) {
        // New rows only (a rolled-back one is simply not there).
        QVariantList args;
        for (const qint64 rowid : std::as_const(added))
            args << rowid;
        const QString marks = QStringLiteral("?, ").repeated(args.size() - 1) + QStringLiteral("?");
        *kept.count += countFrom(
            c.rawQuery(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE is_deleted = 0 AND rowid IN (%2)")
                           .arg(table, marks),
                       args));
        kept.maxRowid = maxRowid(c, table);
    }
    return *kept.count;
}

} // namespace trelvo::queries
