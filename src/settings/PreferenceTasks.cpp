/*
 * Creates the pool on first use. The QPointer turns null when the application deletes it, so a
 * later call builds another.
 */
#include "settings/PreferenceTasks.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>

namespace trelvo {

QThreadPool *preferenceThread()
{
    static QPointer<QThreadPool> pool;
    if (!pool) {
        pool = new QThreadPool(QCoreApplication::instance());
        pool->setMaxThreadCount(1);
        pool->setObjectName(QStringLiteral("preferences"));
    }
    return pool;
}

} // namespace trelvo
