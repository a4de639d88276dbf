/*
 * Small helpers shared by the list queries: the log entry for an unreadable row, the LIKE pattern,
 * and counts read from a result or run on the database worker.
 */
#include "data/queries/PagedQuery.h"

#include <QLoggingCategory>

namespace trelvo::queries {

namespace {
Q_LOGGING_CATEGORY(lcRecords, "trelvo.records")
} // namespace

void logUnreadable(const Row &row, const AppError &error)
{
    qCWarning(lcRecords).noquote() << QStringLiteral("Left out row %1, which cannot be read: %2")
                                          .arg(row.value(u"id").toString(), error.message());
}

QString searchPattern(const QString &text)
{
    // An empty text gives "%%", which matches any value but NULL.
    return QLatin1Char('%') + text + QLatin1Char('%');
}

qint64 countFrom(const QList<Row> &rows)
{
    if (rows.isEmpty() || rows.first().isEmpty())
        return 0;
    // NULL, as MAX() gives for an empty table, converts to 0.
    return rows.first().values().first().toLongLong();
}

QCoro::Task<qint64> countRows(LocalDatabase &db, QString table, QString where, QVariantList args,
                              QString column)
{
    QueryOptions options;
    options.columns = QStringList{std::move(column)};
    options.where = std::move(where);
    options.args = std::move(args);
    return db.run([table = std::move(table), options = std::move(options)](SqlConnection &c) {
        return countFrom(c.query(table, options));
    });
}

} // namespace trelvo::queries
