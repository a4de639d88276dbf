#pragma once

#include "HttpMessage.h"
#include "PgConnection.h"

#include <QHash>
#include <QList>
#include <QString>

namespace trelvo::devbackend {

struct TableInfo;

// The parts of a /rest/v1 request that RestApi turns into SQL: the select list,
// the order, the rows asked for and the Prefer header. Names are checked against
// the table, values are bound, never pasted into the text.

// A failure found while reading the request, already in PostgREST's form.
struct RequestError
{
    HttpResponse response;
};

// SQL fragments with their bound values.
struct Sql
{
    QByteArray text;
    QList<PgParam> params;

    QByteArray bind(const PgParam &value)
    {
        params.append(value);
        return '$' + QByteArray::number(params.size());
    }
};

// Rows [start, start + count) that the request asks for, count capped at maxRows.
struct Window
{
    qint64 start = 0;
    qint64 count = 0;
};

// Throws RequestError (PostgreSQL's "column does not exist") for a name the
// table lacks.
void requireColumn(const TableInfo &table, const QString &column);
QString stripQuotes(QString name);
// The Prefer header(s) as name -> value ("return=minimal,resolution=...").
QHash<QString, QString> preferences(const HttpRequest &request);
QByteArray selectList(const TableInfo &table, const QString &select);
QByteArray orderClause(const TableInfo &table, const QString &order);
// From the Range header and the offset and limit parameters.
Window requestedWindow(const HttpRequest &request, int maxRows);

} // namespace trelvo::devbackend
