#include "auth/AuthService.h"

#include "cloud/CloudClient.h"
#include "data/TrackedWrites.h"
#include "data/records/AppUser.h"

namespace trelvo {

namespace {

QVariantMap failure(const QString &error)
{
    return {{QStringLiteral("success"), false}, {QStringLiteral("error"), error}};
}

} // namespace

AuthService::AuthService(CloudClient &client) : m_client(client) {}

QCoro::Task<QVariantMap> AuthService::signIn(QString email, QString password)
{
    QString error;
    bool authFailed = false;
    try {
        const auto session = co_await m_client.signInWithPassword(email, password);
        if (!session)
            co_return failure(QStringLiteral("Login failed. Please check your credentials."));

        // No password verifier is kept: sign-in always asks the backend, and
        // `users` travels to the server, to every desk and into backups.
        AppUser user;
        user.id = session->user.id;
        const qsizetype at = email.indexOf(QLatin1Char('@'));
        user.name = at >= 0 ? email.left(at) : email;
        user.email = email;
        user.role = QStringLiteral("user");
        user.created_at = Timestamp::now();
        user.updated_at = user.created_at;
        TrackedWrites writes;
        const QString table = QStringLiteral("users");
        co_await writes.insert(table, user);
        co_return QVariantMap{{QStringLiteral("success"), true}};
    } catch (const AuthError &e) {
        authFailed = true;
        // The hosted service and the local backend word their limits differently.
        error = e.status() == 429
                    ? QStringLiteral("Too many sign-in attempts. Please wait a few minutes and try again.")
                    : e.message();
    } catch (const std::exception &e) {
        error = errorText(e);
    }
    if (authFailed)
        co_return failure(error);
    co_return failure(QStringLiteral("An error occurred: ") + error);
}

QCoro::Task<void> AuthService::signOut()
{
    co_await m_client.signOut();
}

} // namespace trelvo
