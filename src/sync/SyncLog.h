#pragma once

#include <QString>

#include <functional>

namespace trelvo::synclog {

// Writes one diagnostic line of the sync engine to standard output: one call,
// no level, tag or time stamp, flushed at once.
void line(const QString &text);

// Tests watch the lines through this (nullptr: nobody). Not thread safe: set it
// on the thread that runs the sync service.
using Observer = std::function<void(const QString &)>;
void setObserver(Observer observer);

} // namespace trelvo::synclog
