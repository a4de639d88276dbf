#include "cloud/CloudHttp.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

#include <cstdio>

namespace trelvo::cloudhttp {

void log(const QString &line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

QString percent(const QString &value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

// The message of an error body of any of the backend's services: the current
// auth shape {code, message}, the legacy one {code, error_code, msg}, the
// OAuth one {error, error_description}, PostgREST {code, details, hint,
// message} and storage {statusCode, error, message}.
std::pair<QString, QString> parseError(const QByteArray &body)
{
    const QJsonObject json = QJsonDocument::fromJson(body).object();
    QString message;
    for (const char *key : {"message", "msg", "error_description", "error"}) {
        const auto value = json.value(QLatin1String(key));
        if (value.isString() && !value.toString().isEmpty()) {
            message = value.toString();
            break;
        }
    }
    QString code;
    if (json.value(QLatin1String("error_code")).isString())
        code = json.value(QLatin1String("error_code")).toString();
    else if (json.value(QLatin1String("code")).isString())
        code = json.value(QLatin1String("code")).toString();
    else if (json.value(QLatin1String("error")).isString())
        code = json.value(QLatin1String("error")).toString();
    return {message, code};
}

// An access token that expired on its way: PostgREST says 401 PGRST303,
// storage says 400/403 "jwt expired".
bool isExpiredToken(int status, const QByteArray &body)
{
    if (status != 400 && status != 401 && status != 403)
        return false;
    const auto [message, code] = parseError(body);
    return code == QLatin1String("PGRST303") ||
           message.contains(QLatin1String("expired"), Qt::CaseInsensitive);
}

} // namespace trelvo::cloudhttp
