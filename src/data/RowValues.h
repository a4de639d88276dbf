#pragma once

#include "data/Timestamp.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

// How record fields become stored values (see Row.h): none -> NULL, timestamps
// as ISO-8601 text, booleans as INTEGER 1/0, integers as qint64.
namespace trelvo::rowvalue {

inline QVariant text(const QString &value)
{
    return QVariant(value);
}
inline QVariant text(const std::optional<QString> &value)
{
    return value ? QVariant(*value) : QVariant();
}
inline QVariant integer(qint64 value)
{
    return QVariant(value);
}
inline QVariant real(double value)
{
    return QVariant(value);
}
inline QVariant flag(bool value)
{
    return QVariant(qint64(value ? 1 : 0));
}
inline QVariant time(const Timestamp &value)
{
    return QVariant(value.toString());
}
inline QVariant time(const std::optional<Timestamp> &value)
{
    return value ? time(*value) : QVariant();
}
// A JSON array of strings, e.g. ["a","b"]; NULL for none.
QVariant stringList(const std::optional<QStringList> &value);

} // namespace trelvo::rowvalue
