/*
 * Turns a password into a text that describes its own hashing, and checks a password by repeating
 * the derivation with the count and salt read from that text. Each make() draws a new salt, so two
 * texts for the same password differ and only verify() can match them.
 */
#include "PasswordHash.h"

#include "common/AppError.h"

#include <QRandomGenerator>
#include <QStringList>

#include <openssl/crypto.h>
#include <openssl/evp.h>

namespace trelvo::devbackend::PasswordHash {

namespace {

constexpr int kKeyBytes = 32;
// Keep this a multiple of 4: make() fills the salt as 16 / 4 = 4 whole 32-bit words, and a
// remainder would stay uninitialized.
constexpr int kSaltBytes = 16;

QByteArray derive(const QByteArray &password, const QByteArray &salt, int iterations)
{
    QByteArray key(kKeyBytes, Qt::Uninitialized);
    if (PKCS5_PBKDF2_HMAC(password.constData(), int(password.size()),
                          reinterpret_cast<const unsigned char *>(salt.constData()), int(salt.size()),
                          iterations, EVP_sha256(), kKeyBytes,
                          reinterpret_cast<unsigned char *>(key.data())) != 1)
        throw AppError(QStringLiteral("Could not hash the password."));
    return key;
}

} // namespace

QString make(const QString &password, int iterations)
{
    QByteArray salt(kSaltBytes, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(salt.data()), kSaltBytes / 4);
    const QByteArray key = derive(password.toUtf8(), salt, iterations);
    return QStringLiteral("pbkdf2-sha256$%1$%2$%3")
        .arg(iterations)
        .arg(QString::fromLatin1(salt.toBase64()), QString::fromLatin1(key.toBase64()));
}

bool verify(const QString &password, const QString &stored)
{
    const QStringList parts = stored.split(QLatin1Char('$'));
    // The dollar sign is not in the base64 alphabet, so a well-formed text splits into exactly
    // four fields.
    if (parts.size() != 4 || parts[0] != QLatin1String("pbkdf2-sha256"))
        return false;
    bool ok = false;
    const int iterations = parts[1].toInt(&ok);
    if (!ok || iterations < 1)
        return false;
    const QByteArray salt = QByteArray::fromBase64(parts[2].toLatin1());
    const QByteArray expected = QByteArray::fromBase64(parts[3].toLatin1());
    const QByteArray actual = derive(password.toUtf8(), salt, iterations);
    // A stored hash that is not 32 bytes long fails on size, before the constant-time comparison
    // reads it.
    return expected.size() == actual.size() &&
           CRYPTO_memcmp(expected.constData(), actual.constData(), size_t(actual.size())) == 0;
}

} // namespace trelvo::devbackend::PasswordHash
