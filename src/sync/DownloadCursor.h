#pragma once

#include "data/Timestamp.h"

#include <QHash>
#include <QString>

#include <chrono>
#include <optional>

namespace trelvo {

// Where the next incremental download of each table starts: the greatest
// server change stamp (`server_updated_at`, the backend's own clock) received
// from that table. Taken from the server rather than the PC's clock, so rows
// that another PC uploads late with an older `updated_at` are still found.
//
// Kept per table because one table's rows are read at a different moment from
// the next one's. Stored as one text under `last_sync_at`, together with the
// account it belongs to: a cursor of another account counts as none.
class DownloadCursor
{
public:
    // Rows are asked for from this long before the stored stamp, for writes
    // that were stamped before they committed (a transaction that commits
    // late, within the server's statement timeout) and for rows committed
    // behind the pages already read while a large table is paged through.
    static constexpr std::chrono::milliseconds kSafetyOverlap{60000};

    // The cursor stored for `userId`; empty for an absent, unreadable or
    // older-form value, or one written for another account.
    static DownloadCursor fromStored(const QString &stored, const QString &userId);
    QString toStored(const QString &userId) const;

    bool isEmpty() const { return m_stamps.isEmpty(); }
    // The greatest stamp received from the table, as the server wrote it.
    std::optional<QString> stamp(const QString &table) const;
    // The stored stamp minus the overlap, as UTC text for a "gt." filter.
    std::optional<QString> lowerBound(const QString &table,
                                      std::chrono::milliseconds overlap = kSafetyOverlap) const;
    // Keeps the later of the stored stamp and this one.
    void advance(const QString &table, const QString &stampText, const Timestamp &stamp);

    friend bool operator==(const DownloadCursor &, const DownloadCursor &) = default;

private:
    struct Stamp
    {
        QString text;
        qint64 micros = 0;
        friend bool operator==(const Stamp &, const Stamp &) = default;
    };
    QHash<QString, Stamp> m_stamps;
};

} // namespace trelvo
