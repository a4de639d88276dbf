#include "auth/AuthService.h"

#include "cloud/CloudClient.h"
#include "data/TrackedWrites.h"
#include "data/records/AppUser.h"

#include <QCoroFuture>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QtConcurrent>

namespace trelvo {

namespace {

constexpr int kPbkdf2Iterations = 600000;
constexpr int kSaltBytes = 16;
constexpr int kKeyBytes = 32;

QVariantMap failure(const QString &error)
{
    return {{QStringLiteral("success"), false}, {QStringLiteral("error"), error}};
}

} // namespace

AuthService::AuthService(CloudClient &client) : m_client(client) {}

// A salted slow hash: whoever holds the row cannot run a dictionary against it
// the way they could against a bare SHA-256.
QString AuthService::passwordDigest(const QString &password)
{
    QByteArray salt(kSaltBytes, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(salt.data()), kSaltBytes / 4);
    const QByteArray key = QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(),
                                                              salt, kPbkdf2Iterations, kKeyBytes);
    return QStringLiteral("pbkdf2-sha256$%1$%2$%3")
        .arg(kPbkdf2Iterations)
        .arg(QString::fromLatin1(salt.toBase64()), QString::fromLatin1(key.toBase64()));
}

QCoro::Task<QVariantMap> AuthService::signIn(QString email, QString password)
{
    QString error;
    bool authFailed = false;
    try {
        const auto session = co_await m_client.signInWithPassword(email, password);
        if (!session)
            co_return failure(QStringLiteral("Login failed. Please check your credentials."));

        AppUser user;
        user.id = session->user.id;
        const qsizetype at = email.indexOf(QLatin1Char('@'));
        user.name = at >= 0 ? email.left(at) : email;
        user.email = email;
        // The slow hash runs on a pool thread, never on the UI thread.
        auto digest = QtConcurrent::run([password] { return passwordDigest(password); });
        user.password = co_await digest;
        user.role = QStringLiteral("user");
        user.created_at = Timestamp::now();
        user.updated_at = user.created_at;
        TrackedWrites writes;
        const QString table = QStringLiteral("users");
        co_await writes.insert(table, user);
        co_return QVariantMap{{QStringLiteral("success"), true},
                              {QStringLiteral("token"), session->accessToken}};
    } catch (const AuthError &e) {
        authFailed = true;
        error = e.message();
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
