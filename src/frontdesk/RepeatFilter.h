#pragma once

#include <QDateTime>

#include <optional>

namespace trelvo {

// The check-in page's guard against repeated scans: a decoded text is passed
// on only when 2 seconds have passed since the last text passed on. Texts
// are not compared, so the same card still in view passes again after 2 s.
class RepeatFilter
{
public:
    static constexpr qint64 kIntervalMs = 2000;

    // True (and remembers `now`) when a text seen at `now` is to be processed.
    bool accept(const QDateTime &now);
    std::optional<QDateTime> lastScanAt() const { return m_lastScanAt; }

private:
    std::optional<QDateTime> m_lastScanAt;
};

} // namespace trelvo
