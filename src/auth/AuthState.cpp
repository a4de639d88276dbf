#include "auth/AuthState.h"

#include "auth/AuthService.h"
#include "auth/SessionStore.h"
#include "cloud/CloudClient.h"

#include <QPointer>

#include <cstdio>

namespace trelvo {

AuthState::AuthState(QObject *parent) : AuthState(CloudClient::instance(), parent) {}

AuthState::AuthState(CloudClient &client, QObject *parent) : QObject(parent), m_client(client)
{
    connect(&m_client, &CloudClient::sessionEnded, this,
            [this](const QString &reason) { endedByBackend(reason); });
    loadStoredFlag();
}

QCoro::Task<void> AuthState::endedByBackend(QString reason)
{
    QPointer<AuthState> self(this);
    // Without the stored user id no sync run moves anything; the database
    // and its changes waiting for upload stay for the next sign-in.
    co_await SessionStore::clear();
    if (!self)
        co_return;
    setValue(false);
    std::printf("Signed out: the backend ended the session (%s)\n", qPrintable(reason));
    std::fflush(stdout);
}

QCoro::Task<void> AuthState::loadStoredFlag()
{
    // The holder may be gone by the time the store answers.
    QPointer<AuthState> self(this);
    const bool stored = co_await SessionStore::isLoggedIn();
    if (!self)
        co_return;
    // A sign-in or sign-out finished first: it is the newer truth.
    if (!m_changedBeforeLoad)
        setValue(stored);
    m_loaded = true;
    emit loadedChanged();
}

void AuthState::setValue(bool value)
{
    if (!m_loaded)
        m_changedBeforeLoad = true;
    if (m_value == value)
        return;
    m_value = value;
    emit valueChanged();
}

QCoro::Task<QVariantMap> AuthState::login(QString email, QString password)
{
    AuthService service(m_client);
    QVariantMap result = co_await service.signIn(email, password);
    if (!result.value(QStringLiteral("success")).toBool())
        co_return result;
    const auto user = m_client.currentUser();
    if (!user) {
        co_return QVariantMap{
            {QStringLiteral("success"), false},
            {QStringLiteral("error"), QStringLiteral("Login succeeded but user not found.")}};
    }
    co_await SessionStore::setLoggedIn();
    co_await SessionStore::setUserId(user->id);
    setValue(true);
    emit signedIn();
    co_return result;
}

QCoro::Task<void> AuthState::logout()
{
    co_await SessionStore::clear();
    setValue(false);
    bool failed = false;
    QString reason;
    try {
        AuthService service(m_client);
        co_await service.signOut();
    } catch (const std::exception &e) {
        // The local sign-out stands; the backend forgets the token when it expires.
        failed = true;
        reason = errorText(e);
    }
    if (failed) {
        std::printf("Backend sign-out failed: %s\n", qPrintable(reason));
        std::fflush(stdout);
    }
}

QCoro::QmlTask AuthState::loginFromQml(const QString &email, const QString &password)
{
    return [](AuthState *self, QString e, QString p) -> QCoro::Task<QVariant> {
        const QVariantMap result = co_await self->login(e, p);
        co_return QVariant(result);
    }(this, email, password);
}

void AuthState::logoutFromQml()
{
    logout();
}

} // namespace trelvo
