/*
 * Supplies the backend address and key, decides which addresses may be used, and derives the name
 * a session is stored under.
 */
#include "cloud/BackendConfig.h"

#include "cloud/BackendConfig.generated.h"

#include <QHostAddress>

#include <cstddef>

namespace trelvo {

namespace {

// XORs the arrays element by element and skips the last one, so N = 5 gives four characters.
template <std::size_t N> QString decode(const std::uint16_t (&mask)[N], const std::uint16_t (&data)[N])
{
    QString text;
    text.reserve(int(N) - 1);
    for (std::size_t i = 0; i + 1 < N; ++i)
        text.append(QChar(char16_t(mask[i] ^ data[i])));
    return text;
}

} // namespace

QString BackendConfig::projectUrl()
{
    static const QString url = decode(generated::kUrlMask, generated::kUrlData);
    return url;
}

QString BackendConfig::anonKey()
{
    static const QString key = decode(generated::kKeyMask, generated::kKeyData);
    return key;
}

bool BackendConfig::isAllowedUrl(const QUrl &url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    if (url.scheme() == QLatin1String("https"))
        return true;
    if (url.scheme() != QLatin1String("http"))
        return false;
    if (url.host() == QLatin1String("localhost"))
        return true;
    // QHostAddress parses literal IP addresses without a name lookup, so over http other host
    // names stay null and are refused.
    const QHostAddress address(url.host());
    return !address.isNull() && address.isLoopback();
}

QString BackendConfig::sessionKey(const QUrl &url)
{
    // A host whose first label is abc gives sb-abc-auth-token.
    return QStringLiteral("sb-%1-auth-token").arg(url.host().section(QLatin1Char('.'), 0, 0));
}

} // namespace trelvo
