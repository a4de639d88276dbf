#pragma once

#include "common/AppError.h"

#include <QCoro/QCoroTask>
#include <QVariantMap>

namespace trelvo::qmlanswer {

// What an operation started from QML resolves to: {success} or {success, error}.
inline QVariantMap outcome(bool success, const QString &error = {})
{
    QVariantMap map{{QStringLiteral("success"), success}};
    if (!success)
        map.insert(QStringLiteral("error"), error);
    return map;
}

// Awaits the operation and turns how it ended into an outcome.
inline QCoro::Task<QVariant> of(QCoro::Task<void> operation)
{
    QString error;
    bool ok = false;
    try {
        co_await std::move(operation);
        ok = true;
    } catch (const std::exception &e) {
        error = errorText(e);
    }
    co_return QVariant(outcome(ok, error));
}

} // namespace trelvo::qmlanswer
