#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

namespace trelvo::devbackend {

// HS256 JSON Web Tokens, the kind a hosted project's auth service issues.
class Jwt
{
public:
    enum class Status
    {
        Valid,
        Malformed,
        BadAlgorithm,
        BadSignature,
        Expired,
        NotYetValid,
        BadClaims
    };

    struct Verified
    {
        Status status = Status::Malformed;
        QJsonObject claims;
        QByteArray payloadJson; // the claims exactly as signed
        int segments = 0;
    };

    explicit Jwt(QByteArray secret);

    QByteArray sign(const QJsonObject &claims) const;
    Verified verify(const QByteArray &token) const;
    // HMAC-SHA-256 of `data` under the signing secret.
    QByteArray mac(const QByteArray &data) const;

private:
    QByteArray m_secret;
};

} // namespace trelvo::devbackend
