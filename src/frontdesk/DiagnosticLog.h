#pragma once

#include <QString>

#include <functional>

namespace trelvo::diagnostics {

// Writes one plain line to standard output (no level, tag or time) and
// flushes it; the front desk's scanner and card errors go here.
void logLine(const QString &line);

// Tests watch the lines through this; nullptr stops watching.
void setObserver(std::function<void(const QString &)> observer);

} // namespace trelvo::diagnostics
