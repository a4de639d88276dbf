#pragma once

// A share sheet for a machine without one: it records what it was given.

#include "common/AppError.h"
#include "platform/ShareSheet.h"

#include <QStringList>

namespace trelvo::test {

struct RecordingShareSheet : ShareSheet
{
    QStringList calls; // "path|text"
    QString failure;   // thrown when set

    QCoro::Task<void> shareFile(QString path, QString text) override
    {
        if (!failure.isEmpty())
            throw AppError(failure);
        calls << path + "|" + text;
        co_return;
    }
};

} // namespace trelvo::test
