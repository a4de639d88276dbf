#pragma once

#include <QCoro/QCoroTask>
#include <QVariantMap>

namespace trelvo {

class CloudClient;

// Password sign-in against the backend and the local `users` row it leaves.
class AuthService
{
public:
    explicit AuthService(CloudClient &client);

    // {"success": bool, "error": text} or {"success": true, "token": access token}.
    QCoro::Task<QVariantMap> signIn(QString email, QString password);
    QCoro::Task<void> signOut();

    static QString passwordDigest(const QString &password);

private:
    CloudClient &m_client;
};

} // namespace trelvo
