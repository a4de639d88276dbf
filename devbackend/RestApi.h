#pragma once

#include "HttpMessage.h"

#include <QJsonValue>
#include <QString>

namespace trelvo::devbackend {

class Backend;
struct Caller;
struct PgError;
struct TableInfo;

// The PostgREST subset the product uses: GET with select, filters, order and
// paging (capped at maxRows), POST as insert or upsert on the primary key.
class RestApi
{
public:
    explicit RestApi(Backend &backend);

    // path: what follows "/rest/v1/", still percent-encoded.
    HttpResponse handle(const HttpRequest &request, const QByteArray &path);

    static HttpResponse error(int status, const QString &code, const QString &message,
                              const QJsonValue &details = QJsonValue::Null,
                              const QJsonValue &hint = QJsonValue::Null);
    static HttpResponse fromPgError(const PgError &error, bool authenticated);

private:
    HttpResponse select(const HttpRequest &request, const TableInfo &table, const Caller &caller);
    HttpResponse insert(const HttpRequest &request, const TableInfo &table, const Caller &caller);

    Backend &m_backend;
};

} // namespace trelvo::devbackend
