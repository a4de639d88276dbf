#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace trelvo {

struct CloudUser
{
    QString id;
    QString email;
};

// One backend sign-in: the tokens and who they belong to.
struct CloudSession
{
    QString accessToken;
    QString refreshToken;
    qint64 expiresAt = 0; // seconds since the epoch
    CloudUser user;

    bool isValid() const { return !accessToken.isEmpty() && !user.id.isEmpty(); }
    // True when the access token is expired or will be within `marginSeconds`.
    bool expiresWithin(qint64 marginSeconds) const;

    // The token endpoint's answer; nullopt when it holds no session.
    static std::optional<CloudSession> fromTokenResponse(const QJsonObject &json);

    // Secret part (tokens) and public part (user, expiry), stored apart.
    QByteArray secretJson() const;
    QByteArray publicJson() const;
    static std::optional<CloudSession> fromStored(const QByteArray &publicJson, const QByteArray &secretJson);
};

} // namespace trelvo
