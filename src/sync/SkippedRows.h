#pragma once

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>

namespace trelvo {

// The downloaded rows of one account left out because they could not be read,
// kept between runs: the download moves past them, so without this list a
// desk would forget them after the run that met them. A row leaves the list
// when a later version of it arrives (readable, or left out again).
class SkippedRows
{
public:
    static constexpr const char *kPreferenceKey = "sync_skipped_rows";

    void add(const QString &table, const QString &id);
    // True when the row was in the list.
    bool remove(const QString &table, const QString &id);
    bool hasTable(const QString &table) const { return m_ids.contains(table); }
    qsizetype count() const;

    // Stored with the account; another account's list reads as empty.
    QByteArray toJson(const QString &account) const;
    static SkippedRows fromJson(const QByteArray &json, const QString &account);

    friend bool operator==(const SkippedRows &, const SkippedRows &) = default;

private:
    QHash<QString, QSet<QString>> m_ids; // table -> ids; no empty sets
};

} // namespace trelvo
