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

    // {"success": true} or {"success": false, "error": text}.
    QCoro::Task<QVariantMap> signIn(QString email, QString password);
    QCoro::Task<void> signOut();

private:
    CloudClient &m_client;
};

} // namespace trelvo
