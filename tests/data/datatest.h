#pragma once

// Helpers shared by the data-store tests.

#include "common/AppError.h"
#include "data/LocalDatabase.h"
#include "data/SqlConnection.h"
#include "testsupport.h"

#include <QFile>

namespace trelvo::test {

// The AppError message of an awaited task, or "" when it succeeded.
template <typename T> QString errorOf(QCoro::Task<T> task)
{
    try {
        await(std::move(task));
    } catch (const AppError &e) {
        return e.message();
    }
    return {};
}

inline QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// One value from a second, direct connection to the file.
inline QVariant scalar(const QString &path, const QString &sql, const QVariantList &args = {})
{
    auto connection = SqlConnection::open(path);
    const QList<Row> rows = connection->rawQuery(sql, args);
    return rows.isEmpty() ? QVariant() : rows.first().values().first();
}

} // namespace trelvo::test
