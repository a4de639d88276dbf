#pragma once

#include <QString>
#include <QUrl>

namespace trelvo {

// The two build settings of the backend client.
struct BackendConfig
{
    static QString projectUrl();
    static QString anonKey();

    // Secrets only travel over TLS; plain http is allowed for a loopback
    // address (the local development backend).
    static bool isAllowedUrl(const QUrl &url);

    // "sb-" + first label of the host + "-auth-token".
    static QString sessionKey(const QUrl &url);
};

} // namespace trelvo
