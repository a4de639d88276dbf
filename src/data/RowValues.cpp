/*
 * Turns an optional string list into compact JSON text, the form RowReader::optionalStringList()
 * reads back; an empty list becomes [] and stays distinct from NULL.
 */
#include "data/RowValues.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace trelvo::rowvalue {

QVariant stringList(const std::optional<QStringList> &value)
{
    if (!value)
        return QVariant();
    return QString::fromUtf8(
        QJsonDocument(QJsonArray::fromStringList(*value)).toJson(QJsonDocument::Compact));
}

} // namespace trelvo::rowvalue
