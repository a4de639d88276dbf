#include "sync/UploadRefusals.h"

#include "cloud/CloudClient.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace trelvo {

namespace {

constexpr qsizetype kNamedInSummary = 3;

// NULL read from the database and NULL read back from the stored list alike.
bool sameStamp(const QVariant &a, const QVariant &b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    return a.toString() == b.toString();
}

} // namespace

bool UploadRefusals::isRowRefusal(const CloudError &error)
{
    static const QRegularExpression rowClasses(QStringLiteral("^2[23][0-9A-Z]{3}$"));
    return (error.status() == 400 || error.status() == 409) && rowClasses.match(error.code()).hasMatch();
}

std::optional<RefusedRow> UploadRefusals::find(const QString &table, const QString &id,
                                               const QVariant &updatedAt) const
{
    for (const RefusedRow &row : m_rows) {
        if (row.table == table && row.id == id && sameStamp(row.updatedAt, updatedAt))
            return row;
    }
    return std::nullopt;
}

void UploadRefusals::replaceTable(const QString &table, const QList<RefusedRow> &rows)
{
    m_rows.removeIf([&table](const RefusedRow &row) { return row.table == table; });
    m_rows.append(rows);
}

QList<RefusedRow> UploadRefusals::rowsOf(const QString &table) const
{
    QList<RefusedRow> rows;
    for (const RefusedRow &row : m_rows) {
        if (row.table == table)
            rows.append(row);
    }
    return rows;
}

QString UploadRefusals::summary() const
{
    if (m_rows.isEmpty())
        return {};
    QStringList named;
    for (qsizetype i = 0; i < m_rows.size() && i < kNamedInSummary; ++i) {
        const RefusedRow &row = m_rows.at(i);
        named << QStringLiteral("%1 %2: %3").arg(row.table, row.id, row.reason);
    }
    QString text = m_rows.size() == 1 ? QStringLiteral("The server refused 1 row: ")
                                      : QStringLiteral("The server refused %1 rows: ").arg(m_rows.size());
    text += named.join(QStringLiteral("; "));
    if (m_rows.size() > kNamedInSummary)
        text += QStringLiteral("; and %1 more").arg(m_rows.size() - kNamedInSummary);
    return text;
}

QByteArray UploadRefusals::toJson() const
{
    QJsonArray rows;
    for (const RefusedRow &row : m_rows) {
        rows.append(QJsonObject{{QStringLiteral("table"), row.table},
                                {QStringLiteral("id"), row.id},
                                {QStringLiteral("updated_at"), QJsonValue::fromVariant(row.updatedAt)},
                                {QStringLiteral("reason"), row.reason}});
    }
    return QJsonDocument(rows).toJson(QJsonDocument::Compact);
}

UploadRefusals UploadRefusals::fromJson(const QByteArray &json)
{
    UploadRefusals refusals;
    const QJsonArray rows = QJsonDocument::fromJson(json).array();
    for (const QJsonValue &value : rows) {
        const QJsonObject row = value.toObject();
        const QJsonValue updatedAt = row.value(QLatin1String("updated_at"));
        refusals.m_rows.append({row.value(QLatin1String("table")).toString(),
                                row.value(QLatin1String("id")).toString(),
                                updatedAt.isString() ? QVariant(updatedAt.toString()) : QVariant(),
                                row.value(QLatin1String("reason")).toString()});
    }
    return refusals;
}

} // namespace trelvo
