#pragma once

#include <QObject>
#include <QString>

namespace trelvo {

// Announces committed local writes, so that others (the sync service) can react
// without the data layer knowing them. Emitted on the writer's thread after the
// write (or its transaction) committed; once per table written.
class DataChanges : public QObject
{
    Q_OBJECT

public:
    static DataChanges &instance();

    void notifyChanged(const QString &table) { Q_EMIT changed(table); }

Q_SIGNALS:
    void changed(const QString &table);

private:
    DataChanges() = default;
};

} // namespace trelvo
