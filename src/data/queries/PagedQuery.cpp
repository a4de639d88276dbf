#include "data/queries/PagedQuery.h"

namespace trelvo::queries {

QString searchPattern(const QString &text)
{
    return QLatin1Char('%') + text + QLatin1Char('%');
}

qint64 countFrom(const QList<Row> &rows)
{
    if (rows.isEmpty() || rows.first().isEmpty())
        return 0;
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
