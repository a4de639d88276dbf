/*
 * Wraps libpq so that results, connections and transactions release themselves and server errors
 * arrive as PgException. Both ways of running SQL reconnect if needed and hand the raw result to
 * check(), which either wraps it in an owning PgResult or copies its error fields, clears it and
 * throws. Failing to connect throws AppError instead.
 */
#include "PgConnection.h"

#include "common/AppError.h"

#include <libpq-fe.h>

#include <vector>

namespace trelvo::devbackend {

PgException::PgException(PgError error)
    : std::runtime_error(error.message.toStdString()), m_error(std::move(error))
{
}

PgResult::PgResult(pg_result *result) : m_result(result) {}

PgResult::PgResult(PgResult &&other) noexcept : m_result(other.m_result)
{
    // The source gives up its pointer so that PQclear runs once per result.
    other.m_result = nullptr;
}

PgResult &PgResult::operator=(PgResult &&other) noexcept
{
    if (this != &other) {
        if (m_result)
            PQclear(m_result);
        m_result = other.m_result;
        other.m_result = nullptr;
    }
    return *this;
}

PgResult::~PgResult()
{
    if (m_result)
        PQclear(m_result);
}

int PgResult::rows() const
{
    return m_result ? PQntuples(m_result) : 0;
}

int PgResult::columns() const
{
    return m_result ? PQnfields(m_result) : 0;
}

bool PgResult::isNull(int row, int column) const
{
    return PQgetisnull(m_result, row, column) == 1;
}

QByteArray PgResult::bytes(int row, int column) const
{
    // The length comes from libpq, so binary values keep their zero bytes. An SQL NULL reads as
    // empty, like an empty string; isNull() tells them apart.
    return QByteArray(PQgetvalue(m_result, row, column), PQgetlength(m_result, row, column));
}

QString PgResult::columnName(int column) const
{
    return QString::fromUtf8(PQfname(m_result, column));
}

PgConnection::PgConnection(QByteArray conninfo) : m_conninfo(std::move(conninfo))
{
    ensureConnected();
}

PgConnection::~PgConnection()
{
    if (m_conn)
        PQfinish(m_conn);
}

void PgConnection::ensureConnected()
{
    // PQstatus reports what libpq last noticed and sends nothing. A link that broke while idle
    // therefore fails the next statement, and the call after that reconnects, in a new session
    // without the old one's settings or open transaction.
    if (m_conn && PQstatus(m_conn) == CONNECTION_OK)
        return;
    if (m_conn)
        PQfinish(m_conn);
    m_conn = PQconnectdb(m_conninfo.constData());
    if (PQstatus(m_conn) != CONNECTION_OK) {
        // The message belongs to the connection object, so it is copied before PQfinish.
        const QString message = QString::fromUtf8(PQerrorMessage(m_conn)).trimmed();
        PQfinish(m_conn);
        m_conn = nullptr;
        throw AppError(QStringLiteral("Could not connect to PostgreSQL: %1").arg(message));
    }
}

PgResult PgConnection::check(pg_result *result)
{
    const ExecStatusType status = result ? PQresultStatus(result) : PGRES_FATAL_ERROR;
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK || status == PGRES_EMPTY_QUERY)
        return PgResult(result);
    PgError error;
    if (result) {
        auto field = [result](int code) { return QString::fromUtf8(PQresultErrorField(result, code)); };
        error.sqlState = PQresultErrorField(result, PG_DIAG_SQLSTATE);
        error.message = field(PG_DIAG_MESSAGE_PRIMARY);
        error.detail = field(PG_DIAG_MESSAGE_DETAIL);
        error.hint = field(PG_DIAG_MESSAGE_HINT);
        // The error fields point into the result, so it is cleared only after they are copied.
        PQclear(result);
    }
    if (error.message.isEmpty())
        error.message = QString::fromUtf8(PQerrorMessage(m_conn)).trimmed();
    if (error.sqlState.isEmpty())
        error.sqlState = "08006"; // the connection broke
    throw PgException(std::move(error));
}

PgResult PgConnection::exec(const QByteArray &sql, const QList<PgParam> &params, bool binaryResult)
{
    ensureConnected();
    std::vector<const char *> values(params.size());
    std::vector<int> lengths(params.size());
    std::vector<int> formats(params.size());
    for (qsizetype i = 0; i < params.size(); ++i) {
        const PgParam &p = params[i];
        // A null pointer means SQL NULL to libpq; an empty value still has a valid pointer and
        // arrives as an empty string.
        values[i] = p.value ? p.value->constData() : nullptr;
        lengths[i] = p.value ? int(p.value->size()) : 0;
        formats[i] = p.binary ? 1 : 0;
    }
    pg_result *result = PQexecParams(m_conn, sql.constData(), int(params.size()), nullptr, values.data(),
                                     lengths.data(), formats.data(), binaryResult ? 1 : 0);
    return check(result);
}

void PgConnection::execScript(const QByteArray &sql)
{
    ensureConnected();
    // PQexec accepts several statements in one string, which PQexecParams does not.
    check(PQexec(m_conn, sql.constData()));
}

PgTransaction::PgTransaction(PgConnection &connection, bool readOnly) : m_connection(connection)
{
    m_connection.exec(readOnly ? "BEGIN READ ONLY" : "BEGIN");
}

PgTransaction::~PgTransaction()
{
    if (!m_open)
        return;
    // An exception leaving a destructor would end the program.
    try {
        m_connection.exec("ROLLBACK");
    } catch (...) {
        // The connection is gone; the server has rolled back already.
    }
}

void PgTransaction::commit()
{
    // Cleared first, so a COMMIT that throws is not followed by a ROLLBACK.
    m_open = false;
    m_connection.exec("COMMIT");
}

QByteArray quoteIdentifier(const QString &name)
{
    QByteArray quoted = name.toUtf8();
    // Doubling keeps an inner quote from ending the identifier: a"b becomes "a""b".
    quoted.replace('"', "\"\"");
    return '"' + quoted + '"';
}

} // namespace trelvo::devbackend
