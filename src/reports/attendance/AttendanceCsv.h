#pragma once

#include "data/LocalDatabase.h"
#include "data/queries/HistoryQueries.h"

#include <QByteArray>
#include <QStringList>

#include <functional>

namespace trelvo {

// Writes the check-ins a filter matches (every page of the attendance log,
// newest first) to a CSV file: date, time, member name, member id; UTF-8
// with a byte-order mark, so Persian and Pashto names open correctly in a
// spreadsheet.
//
// The rows are read in slices of a few thousand, each one job on the
// database worker that appends its slice to the file, so memory stays flat at
// any size, the file is never touched on the caller's thread, and other
// reads get their turn in between. The file appears only when complete (a
// failure leaves whatever was at the path untouched).
class AttendanceCsv
{
public:
    static constexpr qint64 kSliceRows = 5000;

    struct Texts
    {
        QStringList headers;   // the four column titles
        QString unknownMember; // the name of a deleted or absent member
    };

    // Returns the number of rows written; `progress` hears the running count
    // after every slice (on the caller's thread). Throws AppError.
    static QCoro::Task<qint64> write(LocalDatabase &db, AttendanceFilter filter, QString path, Texts texts,
                                     std::function<void(qint64)> progress = {});

    // One field, quoted when it holds a separator (comma, semicolon, tab), a
    // quote, a line break or outer blanks. An apostrophe goes before every
    // formula a spreadsheet could see at a cell's start: at the field's start
    // and after each separator or line break inside it, whichever separator
    // the spreadsheet splits on.
    static QByteArray field(const QString &text);
    // "YYYY-MM-DD" and "HH:MM:SS" of a stored check-in time, in local time;
    // an unreadable text is the date as stored and an empty time.
    static std::pair<QString, QString> dateAndTime(const QString &stored);
};

} // namespace trelvo
