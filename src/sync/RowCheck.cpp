/*
 * Turns a downloaded JSON row into the values its table will store and finds the first reason not
 * to store it. Column by column, a value must fit its affinity before rowjson converts it; the
 * row's size and the table's own record reader follow, both working on the converted values. The
 * outcome travels in the result's problem text, so a caller must look at that before using the
 * values, which may be incomplete.
 */
#include "sync/RowCheck.h"

#include "common/AppError.h"
#include "data/records/Attendance.h"
#include "data/records/Equipment.h"
#include "data/records/InventoryItem.h"
#include "data/records/Locker.h"
#include "data/records/Member.h"
#include "data/records/Membership.h"
#include "data/records/Payment.h"
#include "data/records/Plan.h"
#include "data/records/StaffMember.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>

namespace trelvo {

namespace {

// Gives every record type the same plain function signature, so one table can hold them. The
// record built is dropped: only whether fromRow throws matters.
template <typename Record> void readAs(const Row &row)
{
    Record::fromRow(row);
}

// Room a number takes in the row's size.
constexpr qsizetype kNumberBytes = 8;

// Counts without building the encoded text: "é" is 2 bytes, "€" is 3, and an emoji held as a
// surrogate pair is 2 + 2 = 4.
qsizetype utf8Size(QStringView text)
{
    qsizetype bytes = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // A surrogate pair is four bytes: two for each half.
        bytes += u < 0x80 ? 1 : (u < 0x800 || c.isSurrogate()) ? 2 : 3;
    }
    return bytes;
}

// Numbers and null fit every column, so the default branch only has strings to show.
QString kindOf(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Array:
        return QStringLiteral("an array");
    case QJsonValue::Object:
        return QStringLiteral("an object");
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    default: {
        // Cut: the text may be the row's oversized part.
        const QString text = value.toString();
        return QLatin1Char('"') + (text.size() > 40 ? text.left(40) + QStringLiteral("...") : text) +
               QLatin1Char('"');
    }
    }
}

const char *affinityName(ColumnAffinity affinity)
{
    switch (affinity) {
    case ColumnAffinity::Integer:
        return "an INTEGER";
    case ColumnAffinity::Real:
        return "a REAL";
    case ColumnAffinity::Text:
        return "a TEXT";
    case ColumnAffinity::Numeric:
        return "a NUMERIC";
    case ColumnAffinity::Blob:
        return "a BLOB";
    }
    return "a";
}

} // namespace

// The columns are kept by reference and must outlive the check.
RowCheck::RowCheck(const LocalColumns &columns) : m_columns(columns), m_reader(readerOf(columns.table)) {}

RecordReader RowCheck::readerOf(const QString &table)
{
    static const QHash<QString, RecordReader> readers = {
        {QStringLiteral("members"), &readAs<Member>},
        {QStringLiteral("plans"), &readAs<Plan>},
        {QStringLiteral("memberships"), &readAs<Membership>},
        {QStringLiteral("inventory"), &readAs<InventoryItem>},
        {QStringLiteral("payments"), &readAs<Payment>},
        {QStringLiteral("attendance"), &readAs<Attendance>},
        {QStringLiteral("staff"), &readAs<StaffMember>},
        {QStringLiteral("lockers"), &readAs<Locker>},
        {QStringLiteral("equipment"), &readAs<Equipment>},
    };
    // A null reader makes read() skip the record step.
    return readers.value(table, nullptr);
}

// `filled` and `names` must run in parallel, since the reader's row pairs names with values by
// position.
RowCheck::Result RowCheck::read(const QJsonObject &json, const QList<qsizetype> &filled,
                                const QStringList &names) const
{
    Result result;
    result.values.reserve(filled.size());
    // Counted in UTF-16 units first: at most three UTF-8 bytes each, so the
    // exact count is needed only for a row near the limit.
    qsizetype units = 0;
    bool nearLimit = false;
    for (qsizetype n = 0; n < filled.size(); ++n) {
        const qsizetype i = filled.at(n);
        const QString &column = m_columns.names.at(i);
        const ColumnAffinity affinity = m_columns.affinities.at(i);
        const QJsonValue value = json.value(column);
        // Must come before the conversion, which would turn an array or object into text.
        if (!rowjson::fits(value, affinity)) {
            result.problem =
                QStringLiteral("Type error in %1.%2: %3 does not fit %4 column")
                    .arg(m_columns.table, column, kindOf(value), QLatin1String(affinityName(affinity)));
            return result;
        }
        QVariant stored = rowjson::fromJson(value, affinity);
        units +=
            column.size() + (stored.typeId() == QMetaType::QString ? stored.toString().size() : kNumberBytes);
        // 21845 units give 65535 and stay under the limit of 65536; one more gives 65538 and asks
        // for the exact count. A plain ASCII row of 30000 units is counted and passes.
        nearLimit = nearLimit || units * 3 > kMaxRowBytes;
        result.values.append(std::move(stored));
    }
    if (nearLimit) {
        qsizetype bytes = 0;
        for (qsizetype n = 0; n < filled.size(); ++n) {
            const QVariant &value = result.values.at(n);
            bytes += utf8Size(m_columns.names.at(filled.at(n))) +
                     (value.typeId() == QMetaType::QString ? utf8Size(value.toString()) : kNumberBytes);
        }
        if (bytes > kMaxRowBytes) {
            result.problem = QStringLiteral("The row is larger than %1 KiB (%2 bytes)")
                                 .arg(kMaxRowBytes / 1024)
                                 .arg(bytes);
            return result;
        }
    }
    if (m_reader) {
        // Only an AppError becomes a problem text; any other exception reaches the caller.
        try {
            m_reader(Row(names, result.values));
        } catch (const AppError &error) {
            result.problem = error.message();
        }
    }
    return result;
}

} // namespace trelvo
