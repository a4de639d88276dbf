#pragma once

#include "data/Row.h"
#include "data/Timestamp.h"

#include <QStringList>

#include <optional>

namespace trelvo {

// Reads the columns of one row of `table` by storage class. A value of the wrong
// kind (NULL included, where a value is required) throws an AppError naming the
// table and column: "Type error in plans.price: expected REAL, found INTEGER";
// an unreadable timestamp or JSON text: "Format error in members.join_date: ...".
class RowReader
{
public:
    RowReader(QString table, const Row &row) : m_table(std::move(table)), m_row(row) {}

    QString text(const QString &column) const;
    std::optional<QString> optionalText(const QString &column) const;
    QString textOr(const QString &column, const QString &fallback) const;

    qint64 integer(const QString &column) const;
    qint64 integerOr(const QString &column, qint64 fallback) const;

    // Must be REAL; an INTEGER fails.
    double real(const QString &column) const;
    // REAL, or INTEGER converted.
    double number(const QString &column) const;
    double numberOr(const QString &column, double fallback) const;

    // True only for the INTEGER 1; anything else, NULL included, is false.
    bool flag(const QString &column) const;

    Timestamp timestamp(const QString &column) const;
    std::optional<Timestamp> optionalTimestamp(const QString &column) const;

    // NULL gives none; otherwise TEXT holding a JSON array of strings.
    std::optional<QStringList> optionalStringList(const QString &column) const;

private:
    enum class Kind
    {
        Null,
        Integer,
        Real,
        Text,
        Blob,
        Other
    };
    Kind kind(const QVariant &value) const;
    [[noreturn]] void typeError(const QString &column, const char *expected) const;
    [[noreturn]] void formatError(const QString &column, const QString &problem) const;
    Timestamp parseTimestamp(const QString &column, const QString &text) const;

    QString m_table;
    const Row &m_row;
};

} // namespace trelvo
