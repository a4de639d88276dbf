#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace trelvo {

// The check-in page's guard against a camera that sees the same card in
// many frames: the code passed on last, seen again within 2 seconds of
// passing, is a repeat. Any other code always passes, so members typed or
// scanned one after another are each decided.
class RepeatFilter
{
public:
    static constexpr qint64 kIntervalMs = 2000;

    // True (and remembers the code and `now`) when `code` seen at `now` is to
    // be decided; false for a repeat.
    bool accept(const QString &code, const QDateTime &now);
    // Remembers a code decided by another way (a member picked by name).
    void passed(const QString &code, const QDateTime &now);
    std::optional<QDateTime> lastScanAt() const { return m_lastScanAt; }

private:
    QString m_lastCode;
    std::optional<QDateTime> m_lastScanAt;
};

} // namespace trelvo
