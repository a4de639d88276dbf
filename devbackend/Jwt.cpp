/*
 * Signs and checks compact HS256 tokens with one shared secret. Signing joins the base64url header
 * and payload with a dot and appends the MAC of that text; checking recomputes the MAC over the
 * received text, not over re-encoded JSON. The checks run in a fixed order (structure, algorithm,
 * signature, claims, times), and the first failure decides the status.
 */
#include "Jwt.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QJsonDocument>
#include <QMessageAuthenticationCode>

#include <openssl/crypto.h>

#include <optional>

namespace trelvo::devbackend {

namespace {

constexpr auto kBase64Url = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;

std::optional<QByteArray> fromBase64Url(const QByteArray &text)
{
    // Without the abort flag Qt skips characters outside the alphabet, so several different texts
    // would decode to the same bytes.
    auto decoded = QByteArray::fromBase64Encoding(text, QByteArray::Base64UrlEncoding |
                                                            QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return decoded.decoded;
}

} // namespace

Jwt::Jwt(QByteArray secret) : m_secret(std::move(secret)) {}

QByteArray Jwt::sign(const QJsonObject &claims) const
{
    const QByteArray header = QByteArrayLiteral(R"({"alg":"HS256","typ":"JWT"})").toBase64(kBase64Url);
    const QByteArray payload = QJsonDocument(claims).toJson(QJsonDocument::Compact).toBase64(kBase64Url);
    const QByteArray input = header + '.' + payload;
    const QByteArray signature =
        QMessageAuthenticationCode::hash(input, m_secret, QCryptographicHash::Sha256).toBase64(kBase64Url);
    return input + '.' + signature;
}

QByteArray Jwt::mac(const QByteArray &data) const
{
    return QMessageAuthenticationCode::hash(data, m_secret, QCryptographicHash::Sha256);
}

Jwt::Verified Jwt::verify(const QByteArray &token) const
{
    Verified result;
    const QList<QByteArray> parts = token.split('.');
    result.segments = int(parts.size());
    // The status is still the default Malformed here, so this return and the next two need not set
    // it. For "a.b" the caller gets Malformed with segments 2.
    if (parts.size() != 3)
        return result;
    const auto header = fromBase64Url(parts[0]);
    const auto payload = fromBase64Url(parts[1]);
    const auto signature = fromBase64Url(parts[2]);
    if (!header || !payload || !signature)
        return result;
    const QJsonDocument headerDoc = QJsonDocument::fromJson(*header);
    if (!headerDoc.isObject())
        return result;
    // Only HS256: a token naming "none" or another algorithm is refused.
    if (headerDoc.object().value(QLatin1String("alg")).toString() != QLatin1String("HS256")) {
        result.status = Status::BadAlgorithm;
        return result;
    }
    const QByteArray expected =
        QMessageAuthenticationCode::hash(parts[0] + '.' + parts[1], m_secret, QCryptographicHash::Sha256);
    // CRYPTO_memcmp takes the same time wherever the bytes differ, but it reads equal lengths from
    // both sides, so the sizes are compared first.
    if (expected.size() != signature->size() ||
        CRYPTO_memcmp(expected.constData(), signature->constData(), size_t(expected.size())) != 0) {
        result.status = Status::BadSignature;
        return result;
    }
    const QJsonDocument payloadDoc = QJsonDocument::fromJson(*payload);
    if (!payloadDoc.isObject()) {
        result.status = Status::BadClaims;
        return result;
    }
    // Filled in before the time checks: an Expired or NotYetValid result carries its claims too,
    // so callers must look at the status first.
    result.claims = payloadDoc.object();
    result.payloadJson = *payload;
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    const QJsonValue exp = result.claims.value(QLatin1String("exp"));
    const QJsonValue nbf = result.claims.value(QLatin1String("nbf"));
    // A missing claim is undefined and passes; one that is present but not a number, null
    // included, is refused.
    if ((!exp.isUndefined() && !exp.isDouble()) || (!nbf.isUndefined() && !nbf.isDouble())) {
        result.status = Status::BadClaims;
        return result;
    }
    // The end is exclusive: with exp 1000 the token passes at 999 and is Expired at 1000.
    if (exp.isDouble() && now >= qint64(exp.toDouble())) {
        result.status = Status::Expired;
        return result;
    }
    if (nbf.isDouble() && now < qint64(nbf.toDouble())) {
        result.status = Status::NotYetValid;
        return result;
    }
    result.status = Status::Valid;
    return result;
}

} // namespace trelvo::devbackend
