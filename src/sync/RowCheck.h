#pragma once

#include "data/Row.h"
#include "sync/RowJson.h"

#include <QJsonObject>

namespace trelvo {

// Reads a row as a table's record does; throws the record's AppError.
using RecordReader = void (*)(const Row &);

// What a downloaded row must pass before it is written: every value has a
// place in its column, the row is not oversized, and the table's own record
// reads it. The screens read rows with the same records, so a row that would
// break them never reaches the local file.
class RowCheck
{
public:
    // A row's column names and values as UTF-8 text; a larger one is not
    // taken. Rows of a gym stay far below it: a note of a few pages fits.
    static constexpr qsizetype kMaxRowBytes = 64 * 1024;

    explicit RowCheck(const LocalColumns &columns);

    // The record reader of a table; none for the tables the program only
    // reads through SQL sums and joins.
    static RecordReader readerOf(const QString &table);

    struct Result
    {
        QVariantList values;
        QString problem; // why the row cannot be stored; empty when it can
    };
    // The row's values for the local columns at `filled` (named `names`), as
    // the table stores them, and whether the row may be stored.
    Result read(const QJsonObject &json, const QList<qsizetype> &filled, const QStringList &names) const;

private:
    const LocalColumns &m_columns;
    RecordReader m_reader;
};

} // namespace trelvo
