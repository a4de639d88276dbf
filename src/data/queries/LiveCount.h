#pragma once

#include <QString>

namespace trelvo {

class SqlConnection;

namespace queries {

// The number of rows of `table` with is_deleted = 0, kept with the
// connection and brought up to date from the rowids it wrote since (new rows
// are counted one by one; a rewritten older row counts the table again). An
// exact COUNT(*) walks a whole index, which grows with the table.
qint64 liveRowCount(SqlConnection &connection, const QString &table);

} // namespace queries
} // namespace trelvo
