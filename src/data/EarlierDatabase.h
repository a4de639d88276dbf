#pragma once

#include <QString>

namespace trelvo::datafolder {

enum class EarlierDatabase
{
    None,    // nothing at the earlier place
    Moved,   // copied into the data folder; the earlier file stays, unused
    Ignored, // the data folder already holds a database: the earlier one is left alone
};

// Brings the database an earlier release kept under its working directory
// into the data folder, once: only when `target` does not exist yet. The copy
// goes through SQLite (its write-ahead log comes along), is checked with
// PRAGMA integrity_check and only then takes the name `target`; the earlier
// file is left where it is. Runs on the database worker. Throws FolderError
// (EarlierUnusable, EarlierTooNew, Unwritable, DiskFull) with nothing written
// at `target`.
EarlierDatabase bringOverEarlierDatabase(const QString &earlier, const QString &target);

} // namespace trelvo::datafolder
