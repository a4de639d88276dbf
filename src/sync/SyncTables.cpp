#include "sync/SyncTables.h"

namespace trelvo::synctables {

const QStringList &all()
{
    static const QStringList tables = {
        QStringLiteral("users"),         QStringLiteral("clubs"),         QStringLiteral("plans"),
        QStringLiteral("members"),       QStringLiteral("memberships"),   QStringLiteral("inventory"),
        QStringLiteral("invoices"),      QStringLiteral("payments"),      QStringLiteral("attendance"),
        QStringLiteral("staff"),         QStringLiteral("lockers"),       QStringLiteral("equipment"),
        QStringLiteral("notifications"), QStringLiteral("product_sales"),
    };
    return tables;
}

const QStringList &withPhotos()
{
    static const QStringList tables = {QStringLiteral("members"), QStringLiteral("inventory"),
                                       QStringLiteral("staff")};
    return tables;
}

bool hasPhotos(const QString &table)
{
    return withPhotos().contains(table);
}

QString ownerColumn(const QString &table)
{
    return table == QLatin1String("users") ? QStringLiteral("id") : QStringLiteral("user_id");
}

} // namespace trelvo::synctables
