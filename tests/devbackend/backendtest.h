#pragma once

// Small helpers shared by the local backend's tests.

#include "DevBackendTestClient.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>
#include <QUuid>

namespace trelvo::test {

using Headers = QList<QPair<QByteArray, QByteArray>>;

inline Headers bearer(const QString &token)
{
    return {{"Authorization", "Bearer " + token.toUtf8()}};
}

inline Headers jsonHeaders(const QString &token, const QByteArray &prefer = QByteArray())
{
    Headers h = bearer(token);
    h.push_back({"Content-Type", "application/json"});
    if (!prefer.isEmpty())
        h.push_back({"Prefer", prefer});
    return h;
}

inline QByteArray compact(const QJsonValue &value)
{
    return value.isArray() ? QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact)
                           : QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
}

inline QString newId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// Query value encoded the strict way ("+" as %2B, ":" as %3A).
inline QByteArray enc(const QString &value)
{
    return QUrl::toPercentEncoding(value);
}

// The "columns" parameter for these keys, as the program sends it.
inline QByteArray columnsParam(const QStringList &keys)
{
    QStringList quoted;
    for (const QString &k : keys)
        quoted << QLatin1Char('"') + k + QLatin1Char('"');
    return "columns=" + enc(quoted.join(QLatin1Char(',')));
}

inline QJsonObject payloadOf(const QString &jwt)
{
    const QByteArray part = jwt.toUtf8().split('.').value(1);
    return QJsonDocument::fromJson(QByteArray::fromBase64(part, QByteArray::Base64UrlEncoding)).object();
}

// A syntactically valid token signed with the wrong key.
inline QString tampered(const QString &jwt)
{
    QByteArray t = jwt.toUtf8();
    t[t.size() - 2] = t[t.size() - 2] == 'A' ? 'B' : 'A';
    return QString::fromUtf8(t);
}

} // namespace trelvo::test
