/*
 * Reads, writes and removes secrets through QtKeychain jobs, each awaited until its finished
 * signal. The first failure of a read or write other than a missing entry switches the object to
 * m_memory, and later calls then use only that.
 */
#include "cloud/SecretStore.h"

#include <QCoroSignal>
#include <QProcessEnvironment>
#include <qt6keychain/keychain.h>

#include <cstdio>

namespace trelvo {

SecretStore::SecretStore(QString service) : m_service(std::move(service))
{
    // Without a session bus the Secret Service cannot answer; asking would
    // only produce an error for every call.
#ifdef Q_OS_LINUX
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        fallBackToMemory(QStringLiteral("no session bus"));
#endif
}

void SecretStore::fallBackToMemory(const QString &reason)
{
    // The switch is one way, and this check keeps the notice to a single line per object.
    if (m_memoryOnly)
        return;
    m_memoryOnly = true;
    std::printf(
        "No credential store available (%s); the backend session is kept in memory for this run only\n",
        qPrintable(reason));
    std::fflush(stdout);
}

QCoro::Task<std::optional<QByteArray>> SecretStore::read(QString key)
{
    if (m_memoryOnly) {
        if (m_memory.contains(key))
            co_return m_memory.value(key);
        co_return std::nullopt;
    }
    QKeychain::ReadPasswordJob job(m_service);
    // The job lives in the coroutine's frame and its error is read after it finishes, so it must
    // not delete itself.
    job.setAutoDelete(false);
    job.setKey(key);
    job.start();
    co_await qCoro(&job, &QKeychain::Job::finished);
    // A missing entry is a normal answer and leaves the credential store in use.
    if (job.error() == QKeychain::EntryNotFound)
        co_return std::nullopt;
    if (job.error() != QKeychain::NoError) {
        fallBackToMemory(job.errorString());
        co_return std::nullopt;
    }
    co_return job.binaryData();
}

QCoro::Task<void> SecretStore::write(QString key, QByteArray value)
{
    if (!m_memoryOnly) {
        QKeychain::WritePasswordJob job(m_service);
        job.setAutoDelete(false);
        job.setKey(key);
        job.setBinaryData(value);
        job.start();
        co_await qCoro(&job, &QKeychain::Job::finished);
        if (job.error() == QKeychain::NoError)
            co_return;
        // Goes on to the insert below, so the value the store refused is still kept for this run.
        fallBackToMemory(job.errorString());
    }
    m_memory.insert(key, value);
}

QCoro::Task<void> SecretStore::remove(QString key)
{
    m_memory.remove(key);
    if (m_memoryOnly)
        co_return;
    QKeychain::DeletePasswordJob job(m_service);
    job.setAutoDelete(false);
    job.setKey(key);
    job.start();
    co_await qCoro(&job, &QKeychain::Job::finished);
}

} // namespace trelvo
