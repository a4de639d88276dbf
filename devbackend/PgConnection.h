#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>
#include <stdexcept>

struct pg_conn;
struct pg_result;

namespace trelvo::devbackend {

// A failure reported by PostgreSQL, with the fields that PostgREST and the
// other services put into their error bodies.
struct PgError
{
    QByteArray sqlState;
    QString message;
    QString detail;
    QString hint;
};

class PgException : public std::runtime_error
{
public:
    explicit PgException(PgError error);
    const PgError &error() const noexcept { return m_error; }

private:
    PgError m_error;
};

// One bound parameter: text by default, raw bytes for bytea.
struct PgParam
{
    std::optional<QByteArray> value;
    bool binary = false;

    PgParam() = default;
    PgParam(const QByteArray &text) : value(text) {}
    PgParam(const QString &text) : value(text.toUtf8()) {}
    PgParam(const char *text) : value(QByteArray(text)) {}
    static PgParam null() { return PgParam(); }
    static PgParam bytes(const QByteArray &data)
    {
        PgParam p(data);
        p.binary = true;
        return p;
    }
};

class PgResult
{
public:
    explicit PgResult(pg_result *result);
    PgResult(PgResult &&other) noexcept;
    PgResult &operator=(PgResult &&other) noexcept;
    PgResult(const PgResult &) = delete;
    PgResult &operator=(const PgResult &) = delete;
    ~PgResult();

    int rows() const;
    int columns() const;
    bool isNull(int row, int column) const;
    QByteArray bytes(int row, int column) const;
    QString text(int row, int column) const { return QString::fromUtf8(bytes(row, column)); }
    QString columnName(int column) const;

private:
    pg_result *m_result;
};

// A libpq connection; every value goes in as a bound parameter.
class PgConnection
{
public:
    explicit PgConnection(QByteArray conninfo);
    ~PgConnection();
    PgConnection(const PgConnection &) = delete;
    PgConnection &operator=(const PgConnection &) = delete;

    PgResult exec(const QByteArray &sql, const QList<PgParam> &params = {}, bool binaryResult = false);
    // Several statements without parameters (schema scripts).
    void execScript(const QByteArray &sql);

private:
    void ensureConnected();
    PgResult check(pg_result *result);

    QByteArray m_conninfo;
    pg_conn *m_conn = nullptr;
};

// BEGIN on construction, ROLLBACK unless commit() was called.
class PgTransaction
{
public:
    explicit PgTransaction(PgConnection &connection, bool readOnly = false);
    ~PgTransaction();
    void commit();

private:
    PgConnection &m_connection;
    bool m_open = true;
};

// Double-quoted SQL identifier.
QByteArray quoteIdentifier(const QString &name);

} // namespace trelvo::devbackend
