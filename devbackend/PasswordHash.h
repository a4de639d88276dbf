#pragma once

#include <QByteArray>
#include <QString>

namespace trelvo::devbackend {

// Salted slow password hashes: PBKDF2-HMAC-SHA-256 with a random 16-byte
// salt, kept as "pbkdf2-sha256$<iterations>$<salt base64>$<hash base64>".
// The text names its own iteration count, so hashes made with another count
// still verify.
namespace PasswordHash {

constexpr int kDefaultIterations = 600000;

QString make(const QString &password, int iterations);
bool verify(const QString &password, const QString &stored);

} // namespace PasswordHash

} // namespace trelvo::devbackend
