#pragma once

#include "HttpMessage.h"

#include <QJsonObject>
#include <QString>

namespace trelvo::devbackend {

class Backend;
class PgConnection;

// The auth subset: password and refresh-token grants with rotating refresh
// tokens, logout, current user. Error bodies follow the API version the
// client asks for with X-Supabase-Api-Version.
class AuthApi
{
public:
    explicit AuthApi(Backend &backend);

    // path: what follows "/auth/v1/".
    HttpResponse handle(const HttpRequest &request, const QByteArray &path);

    // Creates the user, or gives an existing one (same e-mail, any case) the
    // new password; returns the user's id. jwtExpirySeconds < 0 keeps the
    // server default for this user's tokens.
    static QString addUser(PgConnection &admin, const QString &email, const QString &password, int iterations,
                           int jwtExpirySeconds = -1);

private:
    HttpResponse token(const HttpRequest &request);
    HttpResponse passwordGrant(const HttpRequest &request, const QJsonObject &body);
    HttpResponse refreshGrant(const HttpRequest &request, const QJsonObject &body);
    HttpResponse logout(const HttpRequest &request);
    HttpResponse user(const HttpRequest &request);

    Backend &m_backend;
};

} // namespace trelvo::devbackend
