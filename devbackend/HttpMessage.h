#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace trelvo::devbackend {

using HeaderList = QList<QPair<QByteArray, QByteArray>>;

// One parsed HTTP request. The path is kept percent-encoded so that each
// service decides how to split and decode it.
struct HttpRequest
{
    QByteArray method;
    QByteArray path;
    QByteArray query;
    HeaderList headers;
    QByteArray body;
    // The client's IP address, as the connection shows it.
    QString peerAddress;
    // Set by the fault injector: keep the transaction open this long before
    // committing, to imitate a write that commits late.
    int commitDelayMs = 0;

    // First header with this name (case-insensitive), or a null array.
    QByteArray header(const QByteArray &name) const;
    QList<QByteArray> headerValues(const QByteArray &name) const;
    // Query parameters in order, decoded the way PostgREST decodes them
    // ("+" is a blank, %XX an octet, UTF-8 text).
    QList<QPair<QString, QString>> queryItems() const;
    QString queryValue(const QString &name) const;
};

struct HttpResponse
{
    int status = 200;
    HeaderList headers;
    QByteArray body;

    void setHeader(const QByteArray &name, const QByteArray &value);
    QByteArray header(const QByteArray &name) const;

    static HttpResponse json(int status, const QByteArray &body);
    static HttpResponse empty(int status);
};

// Percent-decoding of one URL component; with plusIsSpace "+" becomes a blank.
QByteArray percentDecode(const QByteArray &in, bool plusIsSpace);

const char *reasonPhrase(int status);

} // namespace trelvo::devbackend
