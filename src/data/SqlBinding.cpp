/*
 * Carries values between QVariant and SQLite statements without changing their storage class.
 * bindAll() checks the argument count and binds each value before the statement is stepped;
 * columnValue() reads one column of the row that a step has just produced. SQLite refuses to bind
 * to a statement that is still running, so a cached one must be reset between uses, which
 * StatementUse does. Failures are thrown as DatabaseError with an SQLite result code.
 */
#include "data/SqlBinding.h"

#include "data/SqlConnection.h"
#include "data/Timestamp.h"

#include <limits>

namespace trelvo::sqlbinding {

namespace {

// Binds one value, keeping its storage class (see Row.h).
void bindValue(sqlite3_stmt *stmt, int index, const QVariant &value)
{
    int rc = SQLITE_OK;
    // In Qt 6 a variant holding a null QString is not null itself, so it is stored as empty text.
    // To store NULL, pass an empty QVariant.
    if (!value.isValid() || value.isNull()) {
        rc = sqlite3_bind_null(stmt, index);
    } else {
        switch (value.typeId()) {
        case QMetaType::Bool:
            rc = sqlite3_bind_int64(stmt, index, value.toBool() ? 1 : 0);
            break;
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::Long:
        case QMetaType::ULong:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Char:
        case QMetaType::SChar:
        case QMetaType::UChar:
            rc = sqlite3_bind_int64(stmt, index, value.toLongLong());
            break;
        case QMetaType::ULongLong:
            // INTEGER is signed 64-bit. 9223372036854775808, one above the limit, would otherwise
            // be stored as a negative number.
            if (value.toULongLong() > quint64(std::numeric_limits<qint64>::max()))
                throw DatabaseError(QStringLiteral("Argument %1 is too large for an INTEGER").arg(index),
                                    SQLITE_RANGE);
            rc = sqlite3_bind_int64(stmt, index, value.toLongLong());
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            rc = sqlite3_bind_double(stmt, index, value.toDouble());
            break;
        case QMetaType::QString: {
            const QString text = value.toString();
            // The length is in bytes, two for each UTF-16 unit, so "abc" gives 6. SQLITE_TRANSIENT
            // makes SQLite take its own copy, which it needs because `text` is gone before the
            // statement runs.
            rc = sqlite3_bind_text16(stmt, index, text.utf16(), int(text.size() * 2), SQLITE_TRANSIENT);
            break;
        }
        case QMetaType::QByteArray: {
            const QByteArray bytes = value.toByteArray();
            rc = sqlite3_bind_blob64(stmt, index, bytes.constData(), sqlite3_uint64(bytes.size()),
                                     SQLITE_TRANSIENT);
            break;
        }
        default:
            // Tested here and not as a case label, because the id of a registered type is known
            // only at run time. The text is the same as rowvalue::time() gives.
            if (value.typeId() == qMetaTypeId<Timestamp>()) {
                const QString text = value.value<Timestamp>().toString();
                rc = sqlite3_bind_text16(stmt, index, text.utf16(), int(text.size() * 2), SQLITE_TRANSIENT);
                break;
            }
            throw DatabaseError(QStringLiteral("Argument %1 has a type that cannot be stored: %2")
                                    .arg(index)
                                    .arg(QString::fromLatin1(value.typeName())),
                                SQLITE_MISMATCH);
        }
    }
    if (rc != SQLITE_OK)
        throw DatabaseError(errorMessage(sqlite3_db_handle(stmt)), rc);
}

} // namespace

QString errorMessage(sqlite3 *db)
{
    // SQLite owns the message and may overwrite it at the next call on this connection, so it is
    // copied at once.
    return QString::fromUtf8(sqlite3_errmsg(db));
}

void bindAll(sqlite3_stmt *stmt, const QVariantList &args)
{
    const int expected = sqlite3_bind_parameter_count(stmt);
    // SQLite treats an unbound parameter as NULL, so a missing argument would otherwise go
    // unnoticed and store NULL.
    if (expected != args.size())
        throw DatabaseError(QStringLiteral("The statement takes %1 arguments but %2 were given")
                                .arg(expected)
                                .arg(args.size()),
                            SQLITE_RANGE);
    // Parameters count from 1, while the columns in columnValue() count from 0.
    for (int i = 0; i < expected; ++i)
        bindValue(stmt, i + 1, args.at(i));
}

QVariant columnValue(sqlite3_stmt *stmt, int i)
{
    switch (sqlite3_column_type(stmt, i)) {
    case SQLITE_INTEGER:
        return QVariant(qint64(sqlite3_column_int64(stmt, i)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(stmt, i));
    case SQLITE_TEXT: {
        // The text is fetched before its length, because fetching may convert it to UTF-8 and the
        // byte count must be that of the converted form. Passing the length keeps text that
        // contains a zero character whole.
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt, i));
        return QVariant(QString::fromUtf8(text, sqlite3_column_bytes(stmt, i)));
    }
    case SQLITE_BLOB: {
        // For an empty blob SQLite returns a null pointer with length 0; the result is still a
        // QByteArray, so it is not mistaken for NULL.
        const auto *data = static_cast<const char *>(sqlite3_column_blob(stmt, i));
        return QVariant(QByteArray(data, sqlite3_column_bytes(stmt, i)));
    }
    default:
        // NULL becomes an invalid QVariant, which RowReader reads as Kind::Null.
        return QVariant();
    }
}

} // namespace trelvo::sqlbinding
