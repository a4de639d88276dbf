#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

namespace trelvo {

class CloudError;

// A row the backend would not store (a value it cannot take: not a
// timestamp, a broken constraint), with its reason.
struct RefusedRow
{
    QString table;
    QString id;
    QVariant updatedAt; // as read for the upload; the refusal holds until it changes
    QString reason;

    friend bool operator==(const RefusedRow &, const RefusedRow &) = default;
};

// The rows the backend refused, kept between runs: such a row stays dirty and
// in the database, is reported by every run, and is sent again only once it
// was edited (its updated_at moved) or a full run is asked for.
class UploadRefusals
{
public:
    static constexpr const char *kPreferenceKey = "sync_refused_rows";

    // A refusal of the rows' values (PostgreSQL's classes 22 "data exception"
    // and 23 "integrity constraint violation"), as opposed to one of the
    // request, the session or the server, which stops the run.
    static bool isRowRefusal(const CloudError &error);

    // The refusal still holding for this row, if any.
    std::optional<RefusedRow> find(const QString &table, const QString &id, const QVariant &updatedAt) const;
    // The table's refusals after a run over its rows.
    void replaceTable(const QString &table, const QList<RefusedRow> &rows);
    QList<RefusedRow> rowsOf(const QString &table) const;
    void clear() { m_rows.clear(); }
    bool isEmpty() const { return m_rows.isEmpty(); }
    const QList<RefusedRow> &rows() const { return m_rows; }

    // "The server refused 1 row: members 1b9d…: reason" (the first three,
    // then how many more).
    QString summary() const;

    QByteArray toJson() const;
    static UploadRefusals fromJson(const QByteArray &json);

private:
    QList<RefusedRow> m_rows;
};

} // namespace trelvo
