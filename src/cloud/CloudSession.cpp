/*
 * Converts a session between the token endpoint's JSON, the two stored halves and the struct in
 * memory. Both readers start from an empty session, fill in what the JSON holds and let the
 * validity check decide, so malformed JSON or missing fields end as nullopt rather than an
 * exception.
 */
#include "cloud/CloudSession.h"

#include <QDateTime>
#include <QJsonDocument>

namespace trelvo {

bool CloudSession::expiresWithin(qint64 marginSeconds) const
{
    // With expiresAt 1000 and a margin of 90 this turns true at second 910.
    return QDateTime::currentSecsSinceEpoch() + marginSeconds >= expiresAt;
}

std::optional<CloudSession> CloudSession::fromTokenResponse(const QJsonObject &json)
{
    CloudSession session;
    session.accessToken = json.value(QLatin1String("access_token")).toString();
    session.refreshToken = json.value(QLatin1String("refresh_token")).toString();
    const auto expiresAt = json.value(QLatin1String("expires_at"));
    // The absolute time wins when present. Otherwise the lifetime is counted from this PC's clock,
    // with 3600 seconds assumed if expires_in is missing too.
    if (expiresAt.isDouble()) {
        session.expiresAt = qint64(expiresAt.toDouble());
    } else {
        session.expiresAt = QDateTime::currentSecsSinceEpoch() +
                            qint64(json.value(QLatin1String("expires_in")).toDouble(3600));
    }
    const QJsonObject user = json.value(QLatin1String("user")).toObject();
    session.user.id = user.value(QLatin1String("id")).toString();
    session.user.email = user.value(QLatin1String("email")).toString();
    // A missing refresh token is accepted here, though fromStored rejects it.
    if (!session.isValid())
        return std::nullopt;
    return session;
}

QByteArray CloudSession::secretJson() const
{
    return QJsonDocument(QJsonObject{{QStringLiteral("access_token"), accessToken},
                                     {QStringLiteral("refresh_token"), refreshToken}})
        .toJson(QJsonDocument::Compact);
}

QByteArray CloudSession::publicJson() const
{
    // JSON numbers are doubles, which hold whole seconds exactly up to 2^53. The names written
    // here must match those read in fromStored.
    return QJsonDocument(QJsonObject{{QStringLiteral("user_id"), user.id},
                                     {QStringLiteral("email"), user.email},
                                     {QStringLiteral("expires_at"), double(expiresAt)}})
        .toJson(QJsonDocument::Compact);
}

std::optional<CloudSession> CloudSession::fromStored(const QByteArray &publicJson,
                                                     const QByteArray &secretJson)
{
    const QJsonObject pub = QJsonDocument::fromJson(publicJson).object();
    const QJsonObject secret = QJsonDocument::fromJson(secretJson).object();
    CloudSession session;
    session.user.id = pub.value(QLatin1String("user_id")).toString();
    session.user.email = pub.value(QLatin1String("email")).toString();
    session.expiresAt = qint64(pub.value(QLatin1String("expires_at")).toDouble());
    session.accessToken = secret.value(QLatin1String("access_token")).toString();
    session.refreshToken = secret.value(QLatin1String("refresh_token")).toString();
    // Without a refresh token a stored session could not be renewed. A missing expires_at reads as
    // 0, which counts as expired.
    if (!session.isValid() || session.refreshToken.isEmpty())
        return std::nullopt;
    return session;
}

} // namespace trelvo
