#pragma once

#include <QCoro/QCoroTask>
#include <QHash>
#include <QString>

#include <optional>

namespace trelvo {

// Secrets (session tokens) go to the operating system's credential store:
// Windows Credential Manager, or the Secret Service on Linux. When no store
// answers, secrets live in memory for this run only, which is said once in
// the log.
class SecretStore
{
public:
    explicit SecretStore(QString service);

    QCoro::Task<std::optional<QByteArray>> read(QString key);
    QCoro::Task<void> write(QString key, QByteArray value);
    QCoro::Task<void> remove(QString key);

    bool isMemoryOnly() const { return m_memoryOnly; }

private:
    void fallBackToMemory(const QString &reason);

    QString m_service;
    bool m_memoryOnly = false;
    QHash<QString, QByteArray> m_memory;
};

} // namespace trelvo
