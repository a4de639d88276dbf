#pragma once

#include "cloud/CloudSession.h"
#include "cloud/SecretStore.h"
#include "common/AppError.h"

#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QObject>
#include <QTimer>
#include <QUrl>

#include <memory>
#include <optional>

namespace trelvo {

// A failure reported by the backend (or the way to it). `status` is the HTTP
// status (0 when no answer came), `code` the service's error code.
class CloudError : public AppError
{
public:
    CloudError(const QString &message, int status, QString code)
        : AppError(message), m_status(status), m_code(std::move(code))
    {
    }
    int status() const { return m_status; }
    const QString &code() const { return m_code; }

private:
    int m_status;
    QString m_code;
};

// The auth service refused a request; the message is the service's own text.
class AuthError : public CloudError
{
public:
    using CloudError::CloudError;
};

// One query parameter of a data request, e.g. {"updated_at", "gt.2024-…"}.
using QueryParam = std::pair<QString, QString>;

// The backend client shared by every cloud-facing feature: auth, the REST
// data API and object storage of a Supabase project.
class CloudClient : public QObject
{
    Q_OBJECT

public:
    static CloudClient &instance();

    // For tests: a client on another address and session key store.
    CloudClient(QUrl projectUrl, QString anonKey, QObject *parent = nullptr);
    ~CloudClient() override;

    // Restores a session stored by an earlier run (refreshing it when it has
    // expired). Safe to call more than once; failures are logged.
    QCoro::Task<void> initialize();

    QUrl projectUrl() const { return m_url; }
    bool isUrlAllowed() const { return m_urlAllowed; }

    // ---- auth
    QCoro::Task<std::optional<CloudSession>> signInWithPassword(QString email, QString password);
    QCoro::Task<void> signOut();
    std::optional<CloudUser> currentUser() const;
    std::optional<CloudSession> session() const { return m_session; }
    // Exchanges the refresh token for a new session.
    QCoro::Task<void> refreshSession();

    // ---- REST data API
    // The code of the CloudError for an answer larger than asked for.
    static constexpr QLatin1String kAnswerTooLarge{"answer-too-large"};

    // GET /rest/v1/<table>?params…; `rangeFrom`/`rangeTo` send a Range header.
    // An answer of more than `maxBytes` (>= 0) is dropped as it arrives and
    // fails with kAnswerTooLarge.
    QCoro::Task<QJsonArray> select(QString table, QList<QueryParam> params, qint64 maxBytes = -1);
    // POST as an upsert on the primary key (merge duplicates), sending `columns`.
    QCoro::Task<void> upsert(QString table, QJsonArray rows, QStringList columns);

    // ---- object storage
    QCoro::Task<void> uploadObject(QString bucket, QString name, QByteArray data, QString contentType,
                                   bool upsert);
    QCoro::Task<QByteArray> downloadObject(QString bucket, QString name);
    QString publicObjectUrl(const QString &bucket, const QString &name) const;

    QNetworkAccessManager *network() { return &m_network; }
    // How long a request may go without any data before it fails (30 s).
    void setTransferTimeout(int milliseconds) { m_transferTimeoutMs = milliseconds; }

signals:
    void sessionChanged();
    void refreshFinished();
    // The auth service refused the refresh token (spent, revoked, session
    // ended): the session is forgotten and only a new sign-in helps.
    void sessionEnded(const QString &reason);

private:
    enum class Kind
    {
        Auth,
        Rest,
        Storage
    };
    struct Answer
    {
        int status = 0;
        QByteArray body;
    };

    QUrl endpoint(const QString &path, const QList<QueryParam> &params = {}) const;
    QNetworkRequest request(const QUrl &url, bool withSession) const;
    // maxBytes >= 0: an answer larger than that fails with kAnswerTooLarge.
    QCoro::Task<Answer> send(QByteArray verb, QNetworkRequest request, QByteArray body, qint64 maxBytes = -1);
    QCoro::Task<Answer> sendAuthorized(Kind kind, QByteArray verb, QUrl url, QByteArray body,
                                       QList<std::pair<QByteArray, QByteArray>> headers,
                                       qint64 maxBytes = -1);
    [[noreturn]] void throwFor(Kind kind, const Answer &answer) const;
    void ensureUrlAllowed() const;

    QCoro::Task<void> ensureFreshSession();
    QCoro::Task<void> adoptSession(CloudSession session);
    QCoro::Task<void> forgetSession();
    void scheduleRefresh();

    QUrl m_url;
    QString m_anonKey;
    bool m_urlAllowed = false;
    bool m_initialized = false;
    QString m_sessionKey;
    QNetworkAccessManager m_network;
    SecretStore m_secrets;
    std::optional<CloudSession> m_session;
    QTimer m_refreshTimer;
    bool m_refreshInFlight = false;
    int m_transferTimeoutMs = 30000;
};

} // namespace trelvo
